// Punctured rate-1/2 171/133 convolutional code on the I and Q arms of a QPSK modulator.
#pragma once

#include "FixtureGen.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace fixture {

// A puncturing pattern in the notation of EN 300 421 (table 2): over a period of Steps encoder steps,
// the bits sent on the I arm and on the Q arm in order, X n being the 171 output and Y n the 133 output
// of step n (from 1). Each arm sends the same number of bits per period.
struct TPuncturePattern {
    int Steps;
    const char* I;
    const char* Q;
};

// EN 300 421 (DVB-S) rates 2/3, 3/4, 5/6 and 7/8.
inline constexpr TPuncturePattern kDvb23{4, "X1 Y2 Y3", "Y1 X3 Y4"};
inline constexpr TPuncturePattern kDvb34{3, "X1 Y2", "Y1 X3"};
inline constexpr TPuncturePattern kDvb56{5, "X1 Y2 Y4", "Y1 X3 X5"};
inline constexpr TPuncturePattern kDvb78{7, "X1 Y2 Y4 Y6", "Y1 Y3 X5 X7"};

// The analyser's plain placements, with I as P and Q as Q of its layouts.
inline constexpr TPuncturePattern kPlain34{3, "Y1 Y2", "X1 X3"};
inline constexpr TPuncturePattern kPlain56{5, "Y1 Y3 Y5", "X1 X2 X4"};
inline constexpr TPuncturePattern kPlain78{7, "Y1 Y2 Y4 Y6", "X1 Y3 X5 X7"};
inline constexpr TPuncturePattern kPlain23{4, "Y1 Y3 X4", "X1 X2 X3"};

// The 171/133 code of u: First is the 171 output (X), Second the 133 output (Y).
TBitPair EncodeK7(std::span<const uint8_t> u);

// I (First) and Q (Second) arms of the code punctured by the pattern, whole periods only.
TBitPair Puncture(const TBitPair& code, const TPuncturePattern& pattern);

// Arms of a punctured code over random data, at least `symbols` symbols long.
TBitPair PuncturedArms(const TPuncturePattern& pattern, std::size_t symbols, uint32_t seed);

} // namespace fixture
