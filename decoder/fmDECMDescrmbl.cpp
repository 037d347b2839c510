/*
 * Builds the post-decoder descrambler window on its register table, binding the settings record's
 * fields and both chain flags.
 */
#include "fmDECMDescrmbl.h"

TfmDECMDescrmbl* fmDECMDescrmbl = nullptr;

TfmDECMDescrmbl::TfmDECMDescrmbl() : TDescrmblWindow("fmDECMDescrmbl", DECDescrmblRegisters) {
    Bind({&MDECDscrmbl.MDECDscrmblON, &MDECDscrmbl.Kind, &MDECDscrmbl.V35, &MDECDscrmbl.NonStandart, &DECDiff,
          &DECInvertor});
}
