/*
 * Binds the shared descrambler window to the MRSDscrmbl record, the RS chain flags and
 * RSDescrmblRegisters.
 */
#include "fmMRSDescrmbl.h"

TfmMRSDescrmbl* fmMRSDescrmbl = nullptr;

TfmMRSDescrmbl::TfmMRSDescrmbl() : TDescrmblWindow("fmMRSDescrmbl", RSDescrmblRegisters) {
    Bind({&MRSDscrmbl.MRSDscrmblON, &MRSDscrmbl.Kind, &MRSDscrmbl.V35, &MRSDscrmbl.NonStandart, &RSDiff,
          &RSInvertor});
}
