// Framed bit streams: random payload with a unique word at the start of every frame.
#pragma once

#include "FixtureGen.h"

#include <cstddef>
#include <cstdint>

namespace fixture {

// The unique words, written first bit first in groups of four.
inline constexpr const char* kUw1 = "1111 0101 0000 1011 1000";
inline constexpr const char* kUw3 = "1111 1000 1101 1101 0100 0010 0101 1000";
inline constexpr const char* kUw4 = "1110 0010 0101 0110 1110 00";
inline constexpr const char* kUw8 = "1110 0010 0101";
inline constexpr const char* kUw9 = "1100 0100 1010 1101 1100 0";
inline constexpr const char* kUw10 = "1111 0101 0000 1011";
inline constexpr const char* kUw11 = "1100 1100 1100 1100 0000 1111 0000 1111 1010 1010 1010 1010 "
                                     "1111 1000 1101 1101 0100 0010 0101 1000";
inline constexpr const char* kUw12 = "0010 0111 1100 1001 0010 1110 0100 1011 0100 0101 0110 0110 "
                                     "1111 1000 1101 1101 0100 0010 0101 1000";
inline constexpr const char* kUw13 = "0010 0111 0010 0001 0101 1111 0011 1100 0";
inline constexpr const char* kUw14 = "1110 010";
inline constexpr const char* kUw20 =
    "1111 0011 1100 1100 1111 0011 1111 0000 0000 1100 0000 1100 1111 1100 1100 0000";
inline constexpr const char* kUw40 = "0101 1101 1000 1111 1001 1010 0100 0011 0011 0101 1110 0000";

// `bits` random bits with the word at first, first + period, ... up to the end; every place inverted
// when `inverted`.
TBits FramedBits(const char* word, std::size_t first, std::size_t period, std::size_t bits, uint32_t seed,
                 bool inverted = false);

// The arms of a QPSK transmission of a bit stream: bit 2k on I (First), bit 2k+1 on Q (Second).
TBitPair SplitPairs(const TBits& bits);

} // namespace fixture
