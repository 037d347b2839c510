// Placement of a punctured rate-1/2 code's bits on the symbol streams, one trellis step per entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One received bit of a trellis step: symbol j + Offset of stream P or Q, or punctured.
struct TPuncturedBit {
    char From = 0; // 'P', 'Q', or 0 when the bit is not transmitted
    uint8_t Offset = 0;

    constexpr bool Present() const { return From != 0; }
};

struct TPuncturedStep {
    TPuncturedBit X; // compared with the 133 output
    TPuncturedBit Y; // compared with the 171 output
};

struct TPuncturedLayout {
    int SymbolsPerGroup = 0;
    int StepsPerGroup = 0;
    std::array<TPuncturedStep, 7> Steps{};
    std::size_t StreamSize = 0; // bytes of each Viterbi stream; the last group may run past the last step

    // Groups needed to fill every trellis step of a pass.
    constexpr std::size_t Groups(std::size_t steps) const {
        return (steps + static_cast<std::size_t>(StepsPerGroup) - 1) /
               static_cast<std::size_t>(StepsPerGroup);
    }
};

// A layout from its written form: the steps of one group separated by blanks, each step its X bit then its
// Y bit, a bit written as P or Q with the symbol offset (P1: P[j+1]) or "--" when punctured.
// "P0Q0 P1-- --Q1" is (P[j], Q[j], 11), (P[j+1], -, 10), (-, Q[j+1], 01).
constexpr TPuncturedLayout MakePuncturedLayout(int symbolsPerGroup, const char* steps,
                                               std::size_t streamSize) {
    TPuncturedLayout l;
    l.SymbolsPerGroup = symbolsPerGroup;
    l.StreamSize = streamSize;
    const auto bit = [](const char* t) {
        return t[0] == '-' ? TPuncturedBit{} : TPuncturedBit{t[0], static_cast<uint8_t>(t[1] - '0')};
    };
    for (const char* t = steps; *t != 0;) {
        if (*t == ' ') {
            ++t;
            continue;
        }
        l.Steps[static_cast<std::size_t>(l.StepsPerGroup++)] = {bit(t), bit(t + 2)};
        t += 4;
    }
    return l;
}
