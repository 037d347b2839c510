// A unique word: a bit pattern of up to 128 bits, packed first bit in bit 0.
#pragma once

#include <cstdint>

struct TUniqueWord {
    uint64_t Bits[2] = {0, 0};
    int32_t Length = 0;

    // From its written form, first bit first; blanks between groups are skipped.
    constexpr explicit TUniqueWord(const char* text) {
        for (; *text != 0; ++text) {
            if (*text == ' ')
                continue;
            if (*text == '1')
                Bits[Length / 64] |= uint64_t{1} << (Length % 64);
            ++Length;
        }
    }

    constexpr int At(int i) const { return static_cast<int>(Bits[i / 64] >> (i % 64) & 1); }
};
