// Settings record of the multiplicative descrambler after the FEC decoder
// (fmDECMDescrmbl.MDECDscrmbl); plain data.
#pragma once

#include <cstdint>

#include "NonStandart.h"
#include "V35.h"

struct TMDECDscrmbl {
    bool MDECDscrmblON{}; // descrambler on
    std::uint8_t Kind{};  // 0 V.35 family, 1 "3.20C", 2 non-standard
    TV35 V35;
    TNonStandart NonStandart;
};
