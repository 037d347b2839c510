// What the settings store reads and writes besides the board object: the persisted records
// and flags of the windows. The program fills it from the window instances before it creates
// the store; every pointer must stay valid for the store's life. The program sets them all; the
// keys of a pointer left null are skipped by every load and save.
#pragma once

#include <cstdint>

#include "DecoderRecords.h"
#include "MainSettings.h"
#include "OptionsSettings.h"
#include "PanoramaSettings.h"

struct TStoreBinding {
    TMainSettings* Main{};         // fmMain
    TOptionsSettings* Options{};   // fmOptions
    TPanoramaSettings* Panorama{}; // fmPanorama

    TDEC* DEC{};                  // fmDEC.DEC
    std::uint8_t* DECChOrder{};   // fmDEC.DECChOrder: 0 "A -> B", 1 "B -> A"
    std::uint8_t* DECSpectrInv{}; // fmDEC.DECSpectrInv: 0 "Есть", 1 "Нет"

    TMDECDscrmbl* MDECDscrmbl{}; // fmDECMDescrmbl.MDECDscrmbl
    std::uint8_t* DECDiff{};     // fmDECMDescrmbl.DECDiff
    std::uint8_t* DECInvertor{}; // fmDECMDescrmbl.DECInvertor

    TRS* RS{}; // fmRS.RS

    TMRSDscrmbl* MRSDscrmbl{};  // fmMRSDescrmbl.MRSDscrmbl
    std::uint8_t* RSDiff{};     // fmMRSDescrmbl.RSDiff
    std::uint8_t* RSInvertor{}; // fmMRSDescrmbl.RSInvertor

    TDMX* DMX{}; // fmDMX.DMX

    // True when every pointer is set.
    bool Complete() const {
        return Main && Options && Panorama && DEC && DECChOrder && DECSpectrInv && MDECDscrmbl && DECDiff &&
               DECInvertor && RS && MRSDscrmbl && RSDiff && RSInvertor && DMX;
    }
};
