/*
 * Fills a store binding with the addresses of the global windows' persisted records, so the
 * settings store reads and writes those records in place. A decoder-chain window whose global is
 * null leaves its fields as the default-constructed binding has them.
 */
#include "StoreWindows.h"

#include "fmDEC.h"
#include "fmDECMDescrmbl.h"
#include "fmDMX.h"
#include "fmMRSDescrmbl.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "fmPanorama.h"
#include "fmRS.h"

TStoreBinding WindowStoreBinding() {
    TStoreBinding b;
    b.Main = fmMain;
    b.Options = fmOptions;
    b.Panorama = fmPanorama;
    // A window's group of pointers is taken only when that window exists, since reaching its
    // members through a null instance is undefined.
    if (fmDEC != nullptr) {
        b.DEC = &fmDEC->DEC;
        b.DECChOrder = &fmDEC->DECChOrder;
        b.DECSpectrInv = &fmDEC->DECSpectrInv;
    }
    if (fmDECMDescrmbl != nullptr) {
        b.MDECDscrmbl = &fmDECMDescrmbl->MDECDscrmbl;
        b.DECDiff = &fmDECMDescrmbl->DECDiff;
        b.DECInvertor = &fmDECMDescrmbl->DECInvertor;
    }
    if (fmRS != nullptr)
        b.RS = &fmRS->RS;
    if (fmMRSDescrmbl != nullptr) {
        b.MRSDscrmbl = &fmMRSDescrmbl->MRSDscrmbl;
        b.RSDiff = &fmMRSDescrmbl->RSDiff;
        b.RSInvertor = &fmMRSDescrmbl->RSInvertor;
    }
    if (fmDMX != nullptr)
        b.DMX = &fmDMX->DMX;
    return b;
}
