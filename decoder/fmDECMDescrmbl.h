// Multiplicative descrambler after the FEC decoder (decoder FPGA, registers 520, 522, 523), with
// the chain flags of that stage.
#pragma once

#include <cstdint>

#include "board/MDECDscrmbl.h"
#include "fmDescrmblWindow.h"

class TfmDECMDescrmbl : public TDescrmblWindow {
  public:
    TfmDECMDescrmbl();

    TMDECDscrmbl MDECDscrmbl{}; // persisted settings record
    std::uint8_t DECDiff{};     // differential decoder after the FEC decoder, 0/1; persisted
    std::uint8_t DECInvertor{}; // inverter after the FEC decoder, 0/1; persisted
};

extern TfmDECMDescrmbl* fmDECMDescrmbl;
