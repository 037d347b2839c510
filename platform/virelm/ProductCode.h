// The product code (64,57)x(46,39) of the product-code decoder's QPSK kinds: 2223 information
// bits in 39 rows of 57, each row coded with the extended Hamming code (64,57) (Hamming (63,57)
// of generator x^6 + x + 1, then an even overall parity bit), then each of the 64 columns with
// the same code shortened to (46,39). Sent row by row (2944 bits); every block is preceded by the
// 20-bit unique word F50B8h, first bit first, so that a frame is 2964 bits.
#pragma once

#include <cstdint>

#include "platform/virelm/virelm.h"

namespace virelm::sim {

class VIRELM_API ProductCode {
  public:
    static constexpr unsigned kRows = 39, kInfoCols = 57, kCols = 64, kCodedRows = 46;
    static constexpr unsigned kInfo = kRows * kInfoCols;   // 2223
    static constexpr unsigned kCoded = kCols * kCodedRows; // 2944
    static constexpr unsigned kUwBits = 20;
    static constexpr unsigned kFrame = kUwBits + kCoded; // 2964
    static constexpr std::uint32_t kUniqueWord = 0xF50B8;

    // coded[0..2943] (one bit per byte) from info[0..2222].
    static void Encode(const std::uint8_t* info, std::uint8_t* coded);
    // Extended Hamming code of k = n - 7 bits (n <= 64): bits[k .. n-1] from bits[0 .. k-1],
    // every `stride`-th element.
    static void EncodeHamming(std::uint8_t* bits, unsigned n, unsigned stride);
};

} // namespace virelm::sim
