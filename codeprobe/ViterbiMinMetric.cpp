#include "ViterbiMinMetric.h"

#include "BranchMetric.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

constexpr int States = 64;
constexpr int Half = States / 2;

// Label row e1 + 2*e2 of the branch from predecessor s with input bit u: the register is (u << 6) | s.
constexpr uint8_t LabelRow(int u, int s) {
    const unsigned r = static_cast<unsigned>(u << 6 | s);
    return static_cast<uint8_t>((std::popcount(r & 0x5Bu) & 1) + 2 * (std::popcount(r & 0x79u) & 1));
}

// A step's branch metrics spread over the new states n (input u = n >> 5, predecessors s0 = 2n mod 64
// and s1 = s0 + 1): Even[n] is the metric of the branch from s0, Odd[n] of the branch from s1. Metrics
// are held in 16 bits: a path metric never exceeds 2 * ViterbiSteps + 2.
struct TStepMetrics {
    std::array<int16_t, States> Even{};
    std::array<int16_t, States> Odd{};
};

// One set per distinct combination of the four label metrics of a step, found by its key
// b00 | b10 << 2 | b01 << 4 | b11 << 6.
struct TStepTables {
    std::array<uint8_t, 256> SetOfKey{};
    std::array<TStepMetrics, 16> Sets{};
};

constexpr int Key(const uint8_t (&b)[4]) {
    return b[0] | b[1] << 2 | b[2] << 4 | b[3] << 6;
}

constexpr TStepTables StepTables = [] {
    TStepTables t;
    std::array<bool, 256> known{};
    int count = 0;
    for (int c = 0; c < 16; ++c) {
        const uint8_t b[4] = {BranchMetricTable[c], BranchMetricTable[16 + c], BranchMetricTable[32 + c],
                              BranchMetricTable[48 + c]};
        if (known[Key(b)])
            continue;
        known[Key(b)] = true;
        t.SetOfKey[Key(b)] = static_cast<uint8_t>(count);
        TStepMetrics& set = t.Sets[count++];
        for (int n = 0; n < States; ++n) {
            const int u = n >> 5, s0 = (2 * n) % States;
            set.Even[n] = b[LabelRow(u, s0)];
            set.Odd[n] = b[LabelRow(u, s0 + 1)];
        }
    }
    return t;
}();

} // namespace

int32_t AddCompareSelect(int32_t a, int32_t b, uint8_t c, uint8_t d) {
    const int32_t p = a + c, q = b + d;
    return p < q ? p : q;
}

int32_t ViterbiMinMetric(const uint8_t* X, const uint8_t* Y, const uint8_t* MX, const uint8_t* MY,
                         uint8_t* W00, uint8_t* W10, uint8_t* W01, uint8_t* W11) {
    uint8_t* const work[4] = {W00, W10, W01, W11};
    for (std::size_t i = 0; i < ViterbiSteps; ++i) {
        const int c = BranchColumn(X[i], MX[i], Y[i], MY[i]);
        for (int r = 0; r < 4; ++r)
            work[r][i] = BranchMetricTable[16 * r + c];
    }

    // The metrics written at step i are read at step i + 1; a tie takes the path from s1, which for the
    // least metric is the same.
    alignas(64) std::array<int16_t, States> metric{};
    alignas(64) std::array<int16_t, Half> even, odd;
    for (std::size_t i = 0; i < ViterbiSteps; ++i) {
        const uint8_t b[4] = {W00[i], W10[i], W01[i], W11[i]};
        const TStepMetrics& bm = StepTables.Sets[StepTables.SetOfKey[Key(b) & 255]];
        for (int k = 0; k < Half; ++k) {
            even[k] = metric[2 * k];
            odd[k] = metric[2 * k + 1];
        }
        for (int h = 0; h < States; h += Half) // input bit 0, then 1: the same predecessors
            for (int k = 0; k < Half; ++k) {
                const auto p = static_cast<int16_t>(even[k] + bm.Even[h + k]);
                const auto q = static_cast<int16_t>(odd[k] + bm.Odd[h + k]);
                metric[h + k] = p < q ? p : q;
            }
    }
    return *std::min_element(metric.begin(), metric.end());
}
