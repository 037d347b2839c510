// Multiplicative descrambler after the Reed-Solomon decoder (Reed-Solomon FPGA, registers 648,
// 650, 651), with the chain flags of that stage.
#pragma once

#include <cstdint>

#include "board/MRSDscrmbl.h"
#include "fmDescrmblWindow.h"

class TfmMRSDescrmbl : public TDescrmblWindow {
  public:
    TfmMRSDescrmbl();

    TMRSDscrmbl MRSDscrmbl{};  // persisted settings record
    std::uint8_t RSDiff{};     // differential decoder after the RS decoder, 0/1; persisted
    std::uint8_t RSInvertor{}; // inverter after the RS decoder, 0/1; persisted
};

extern TfmMRSDescrmbl* fmMRSDescrmbl;
