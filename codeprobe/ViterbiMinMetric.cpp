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

// New state n has input u = n >> 5 and the predecessors s0 = 2n mod 64 and s1 = s0 + 1.
struct TPredecessorLabels {
    std::array<uint8_t, States> Even{}; // label row of the branch from s0
    std::array<uint8_t, States> Odd{};  // label row of the branch from s1
};

constexpr TPredecessorLabels Labels = [] {
    TPredecessorLabels l;
    for (int n = 0; n < States; ++n) {
        const int u = n >> 5, s0 = (2 * n) % States;
        l.Even[n] = LabelRow(u, s0);
        l.Odd[n] = LabelRow(u, s0 + 1);
    }
    return l;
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

    // Two banks: the one written at step i is read at step i + 1. Metrics never exceed 2 * ViterbiSteps.
    alignas(64) std::array<int32_t, States> metric{};
    alignas(64) std::array<int32_t, Half> even, odd;
    alignas(64) std::array<uint8_t, States> be, bo;
    for (std::size_t i = 0; i < ViterbiSteps; ++i) {
        const uint8_t b[4] = {W00[i], W10[i], W01[i], W11[i]};
        for (int n = 0; n < States; ++n) {
            be[n] = b[Labels.Even[n]];
            bo[n] = b[Labels.Odd[n]];
        }
        for (int k = 0; k < Half; ++k) {
            even[k] = metric[2 * k];
            odd[k] = metric[2 * k + 1];
        }
        for (int n = 0; n < Half; ++n)
            metric[n] = AddCompareSelect(even[n], odd[n], be[n], bo[n]);
        for (int n = Half; n < States; ++n)
            metric[n] = AddCompareSelect(even[n - Half], odd[n - Half], be[n], bo[n]);
    }
    return *std::min_element(metric.begin(), metric.end());
}
