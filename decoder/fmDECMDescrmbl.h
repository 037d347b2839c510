// Multiplicative descrambler after the FEC decoder, with the chain flags of that stage.
#pragma once

#include <cstdint>

#include "widgets/Form.h"
#include "MDECDscrmbl.h"

class TfmDECMDescrmbl : public TForm {
  public:
    TfmDECMDescrmbl();

    TMDECDscrmbl MDECDscrmbl{}; // persisted settings record
    std::uint8_t DECDiff{};     // differential decoder after the FEC decoder, 0/1; persisted
    std::uint8_t DECInvertor{}; // inverter after the FEC decoder, 0/1; persisted
};

extern TfmDECMDescrmbl* fmDECMDescrmbl;
