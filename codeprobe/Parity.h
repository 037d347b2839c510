// Parity of register words through the 256-entry byte table.
#pragma once

#include <array>
#include <cstdint>

// Entry x is 1 when x has an odd number of one bits.
inline constexpr std::array<uint8_t, 256> ParityTable = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned x = 0; x < 256; ++x) {
        unsigned p = 0;
        for (unsigned v = x; v != 0; v >>= 1)
            p ^= v & 1u;
        t[x] = static_cast<uint8_t>(p);
    }
    return t;
}();

// Parity of a whole word: its bytes folded together, then one table look-up.
inline constexpr uint32_t Parity64(uint64_t w) {
    w ^= w >> 32;
    w ^= w >> 16;
    w ^= w >> 8;
    return ParityTable[w & 0xFFu];
}
