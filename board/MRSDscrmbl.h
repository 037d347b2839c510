// Settings record of the multiplicative descrambler after the Reed-Solomon decoder
// (fmMRSDescrmbl.MRSDscrmbl); plain data.
#pragma once

#include <cstdint>

#include "NonStandart.h"
#include "V35.h"

struct TMRSDscrmbl {
    bool MRSDscrmblON{}; // descrambler on
    std::uint8_t Kind{}; // 0 V.35 family, 1 "3.20C", 2 non-standard
    TV35 V35;
    TNonStandart NonStandart;
};
