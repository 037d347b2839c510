/*
 * Builds framed test streams: FramedBits lays a unique word, optionally inverted, over random bits
 * every `period` bits from `first`, and SplitPairs splits a serial stream into even (First) and
 * odd (Second) arms.
 */
#include "FixtureFrames.h"

#include <algorithm>
#include <string_view>

namespace fixture {

TBits FramedBits(const char* word, std::size_t first, std::size_t period, std::size_t bits, uint32_t seed,
                 bool inverted) {
    TBits w;
    for (const char c : std::string_view(word))
        if (c == '0' || c == '1')
            w.push_back(static_cast<uint8_t>((c == '1') != inverted));
    TBits out = RandomBits(bits, seed);
    // A word that would overrun `bits` is not written, so the tail stays random.
    for (std::size_t pos = first; pos + w.size() <= bits; pos += period)
        std::copy(w.begin(), w.end(), out.begin() + static_cast<std::ptrdiff_t>(pos));
    return out;
}

TBitPair SplitPairs(const TBits& bits) {
    TBitPair arms;
    for (std::size_t k = 0; 2 * k + 1 < bits.size(); ++k) {
        arms.First.push_back(bits[2 * k]);
        arms.Second.push_back(bits[2 * k + 1]);
    }
    return arms;
}

} // namespace fixture
