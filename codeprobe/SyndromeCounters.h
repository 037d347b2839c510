// Syndrome counters of the rate-1/2 convolutional and systematic codes.
//
// Each counter runs the code's parity check over len positions of the bit
// streams X and Y (one bit, 0 or 1, per byte) and returns how many positions
// end a window in which the check held at every position: 16 positions for the
// constraint-length-7 and -8 codes, 36, 63 and 89 for the systematic ones.
// The streams must hold at least len bytes; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// K=7, generators 171 (X) and 133 (Y) octal.
int32_t CountSyndromeK7(const uint8_t* X, const uint8_t* Y, std::size_t len);
// K=8, generators 247 (X) and 371 (Y) octal.
int32_t CountSyndromeK8(const uint8_t* X, const uint8_t* Y, std::size_t len);
// Systematic, memory 35: X information bits, Y parity bits.
int32_t CountSyndromeSys36(const uint8_t* X, const uint8_t* Y, std::size_t len);
// Systematic, memory 62, punctured: M is 1 where Y carries a transmitted parity bit.
int32_t CountSyndromeSys63(const uint8_t* X, const uint8_t* Y, const uint8_t* M, std::size_t len);
// Systematic, memory 88, punctured: M as for CountSyndromeSys63.
int32_t CountSyndromeSys89(const uint8_t* X, const uint8_t* Y, const uint8_t* M, std::size_t len);
