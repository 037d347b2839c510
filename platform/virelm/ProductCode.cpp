/*
 * Encodes the product code: each row is coded with an extended Hamming code, then each column with
 * its shortened form. EncodeHamming works in place along any stride, so one routine serves both
 * rows (stride 1) and columns (stride 64).
 */
#include "ProductCode.h"

#include <cstring>

namespace virelm::sim {

void ProductCode::EncodeHamming(std::uint8_t* bits, unsigned n, unsigned stride) {
    const unsigned k = n - 7;
    // Remainder of u(x) x^6 by x^6 + x + 1, u's first bit the highest power.
    unsigned reg = 0;
    unsigned parity = 0;
    for (unsigned i = 0; i < k; ++i) {
        const unsigned b = bits[i * stride] & 1u;
        parity ^= b;
        const unsigned fb = b ^ ((reg >> 5) & 1u);
        // Shift register dividing by x^6 + x + 1; on feedback it XORs in the x + 1 taps (0x03),
        // keeping the remainder to 6 bits.
        reg = ((reg << 1) & 0x3F) ^ (fb ? 0x03u : 0u);
    }
    for (unsigned j = 0; j < 6; ++j) {
        const unsigned p = (reg >> (5 - j)) & 1u;
        bits[(k + j) * stride] = static_cast<std::uint8_t>(p);
        parity ^= p;
    }
    // The last bit makes the whole codeword even, since parity covers the information and check
    // bits.
    bits[(n - 1) * stride] = static_cast<std::uint8_t>(parity);
}

void ProductCode::Encode(const std::uint8_t* info, std::uint8_t* coded) {
    std::memset(coded, 0, kCoded);
    for (unsigned r = 0; r < kRows; ++r) {
        for (unsigned c = 0; c < kInfoCols; ++c)
            coded[r * kCols + c] = info[r * kInfoCols + c] & 1u;
        // Each of the 39 rows gets 7 check bits in columns 57..63.
        EncodeHamming(coded + r * kCols, kCols, 1);
    }
    for (unsigned c = 0; c < kCols; ++c)
        EncodeHamming(coded + c, kCodedRows, kCols);
}

} // namespace virelm::sim
