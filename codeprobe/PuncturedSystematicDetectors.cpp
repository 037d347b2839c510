// Syndrome detectors of the systematic codes punctured to rate 3/4 and 7/8,
// QPSK and OQPSK recordings.
#include "Arrangement.h"
#include "CounterStreams.h"
#include "Detectors.h"
#include "SyndromeCounters.h"

#include <span>

namespace {

constexpr std::size_t kPositions = 16384;
// Symbols of A and B that a call needs (a record always holds more). The layouts
// read fewer: at most 10926 (rate 3/4, phase 1, a delayed stream).
constexpr std::size_t kSymbols = 16384;

// One bit of a layout group: symbol j + Offset of stream P or Q.
struct TSlot {
    bool FromQ;
    std::size_t Offset;
};

// A group takes SymbolsPerGroup symbols of P and Q; each information slot fills
// one counter position, and the last position also carries the parity slot.
struct TLayout {
    std::size_t SymbolsPerGroup;
    std::span<const TSlot> Info;
    TSlot Parity;
    std::size_t StreamBytes;
    int32_t (*Counter)(const uint8_t*, const uint8_t*, const uint8_t*, std::size_t);
    int32_t Threshold;
};

constexpr TSlot kInfo34[] = {{false, 0}, {true, 0}, {true, 1}};
constexpr TSlot kInfo34A[] = {{false, 0}, {true, 0}, {false, 1}};
constexpr TSlot kInfo78[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}, {false, 2}, {true, 2}, {true, 3}};
constexpr TSlot kInfo78A[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1},
                              {false, 2}, {true, 2}, {false, 3}};

constexpr TLayout kSsc34{2, kInfo34, {false, 1}, 16388, CountSyndromeSys63, 40};
constexpr TLayout kSsc34A{2, kInfo34A, {true, 1}, 16388, CountSyndromeSys63, 40};
constexpr TLayout kSsc78{4, kInfo78, {false, 3}, 16392, CountSyndromeSys89, 400};
constexpr TLayout kSsc78A{4, kInfo78A, {true, 3}, 16392, CountSyndromeSys89, 400};

uint8_t SlotBit(const TSlot& slot, const TArrangement& h, const uint8_t* A, const uint8_t* B, std::size_t j) {
    return (slot.FromQ ? h.Q : h.P).At(A, B, j + slot.Offset);
}

// Fills X, Y and M group by group from position 0 until 16384 positions are
// filled, the first group at symbol s (s + 1 with a delayed stream), and counts.
bool Accepted(const TLayout& layout, const TArrangement& h, std::size_t s, const uint8_t* A, const uint8_t* B,
              uint8_t* X, uint8_t* Y, uint8_t* M) {
    const std::size_t groupPositions = layout.Info.size();
    std::size_t j = s + (h.HasDelayed() ? 1 : 0);
    for (std::size_t pos = 0; pos < kPositions; pos += groupPositions, j += layout.SymbolsPerGroup) {
        for (std::size_t i = 0; i < groupPositions; ++i) {
            X[pos + i] = SlotBit(layout.Info[i], h, A, B, j);
            Y[pos + i] = 0;
            M[pos + i] = 0;
        }
        Y[pos + groupPositions - 1] = SlotBit(layout.Parity, h, A, B, j);
        M[pos + groupPositions - 1] = 1;
    }
    return layout.Counter(X, Y, M, kPositions) > layout.Threshold;
}

// Trial order: for each phase H1, H2 (result 1); for each phase H3, H4
// (result 3); under OQPSK then H5, H6, H7, H8, each over all phases in turn.
int32_t DetectPunctured(const TLayout& layout, const uint8_t* A, const uint8_t* B, int32_t type,
                        std::size_t N) {
    if (N < kSymbols)
        return 0;
    TCounterStreams<3> streams(layout.StreamBytes);
    if (!streams.Ok())
        return 0;
    uint8_t* X = streams[0];
    uint8_t* Y = streams[1];
    uint8_t* M = streams[2];
    const std::span<const TArrangement> hyp = SyndromeHypotheses(type);
    const std::size_t phases = layout.SymbolsPerGroup;
    for (std::size_t first : {std::size_t{0}, std::size_t{2}}) {
        for (std::size_t s = 0; s < phases; ++s) {
            for (std::size_t k = first; k < first + 2; ++k) {
                if (Accepted(layout, hyp[k], s, A, B, X, Y, M))
                    return hyp[k].Result;
            }
        }
    }
    for (std::size_t k = 4; k < hyp.size(); ++k) {
        for (std::size_t s = 0; s < phases; ++s) {
            if (Accepted(layout, hyp[k], s, A, B, X, Y, M))
                return hyp[k].Result;
        }
    }
    return 0;
}

} // namespace

int32_t DetectSsc34(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    return DetectPunctured(kSsc34, A, B, type, N);
}

int32_t DetectSsc34A(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    return DetectPunctured(kSsc34A, A, B, type, N);
}

int32_t DetectSsc78(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    return DetectPunctured(kSsc78, A, B, type, N);
}

int32_t DetectSsc78A(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    return DetectPunctured(kSsc78A, A, B, type, N);
}
