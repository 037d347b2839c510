// The K=7 convolutional code of generators 171 (X) and 133 (Y) octal and its punctured rates of
// EN 300 421 (table 2). The encoder state holds the data bits: bit d = the bit d steps older than
// the newest (bit 0).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "TransmitChain.h"

namespace virelm::sim {

// Taps at delays 0..6: 171 = 1 + D + D^2 + D^3 + D^6, 133 = 1 + D^2 + D^3 + D^5 + D^6.
constexpr std::uint32_t kTaps171 = 0x4F;
constexpr std::uint32_t kTaps133 = 0x6D;

// The outputs kept over one period of `steps` encoder steps, in sending order: entry = 2 x step
// (from 0) + 0 for X, 1 for Y. Rate 1/2: X1 Y1; 3/4: X1 Y1 Y2 X3; 7/8: X1 Y1 Y2 Y3 Y4 X5 Y6 X7.
struct PunctureTable {
    unsigned steps;
    unsigned sent;
    std::array<std::uint8_t, 8> order;
};

// Table of a convolutional inner code (K7Half and Dvb*); nullptr for the others.
const PunctureTable* PunctureOf(InnerCode code);

// The sent bits of `bits` encoded from the zero state and punctured as `code` says (whole
// periods only).
VIRELM_API std::vector<std::uint8_t> ConvEncode(InnerCode code, const std::vector<std::uint8_t>& bits);

} // namespace virelm::sim
