// Variant of the V.35 descrambler family, shared by both multiplicative descramblers.
#pragma once

#include <cstdint>

struct TV35 {
    std::uint8_t Kind{}; // 0 "IESS", 1 "V.35"
};
