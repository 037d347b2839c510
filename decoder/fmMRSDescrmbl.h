// Multiplicative descrambler after the Reed-Solomon decoder, with the chain flags of that stage.
#pragma once

#include <cstdint>

#include "widgets/Form.h"
#include "MRSDscrmbl.h"

class TfmMRSDescrmbl : public TForm {
  public:
    TfmMRSDescrmbl();

    TMRSDscrmbl MRSDscrmbl{};  // persisted settings record
    std::uint8_t RSDiff{};     // differential decoder after the RS decoder, 0/1; persisted
    std::uint8_t RSInvertor{}; // inverter after the RS decoder, 0/1; persisted
};

extern TfmMRSDescrmbl* fmMRSDescrmbl;
