#include "HistogramCounts.h"

#include <algorithm>
#include <limits>

namespace {

// This is a saturating increment: a count at the uint64 maximum stays there.
void Bump(std::uint64_t& count) noexcept {
    if (count != std::numeric_limits<std::uint64_t>::max())
        ++count;
}

} // namespace

void THistogramCounts::Clear() noexcept {
    FI.fill(0);
    FQ.fill(0);
    FTotal = 0;
}

void THistogramCounts::Add(int I, int Q) noexcept {
    // Values outside the 16-bit range are clamped, so 70000 maps to bin 401 and is clamped to 255.
    const int bi = std::clamp(Bin(I), 0, Bins - 1);
    const int bq = std::clamp(Bin(Q), 0, Bins - 1);
    Bump(FI[bi]);
    Bump(FQ[bq]);
    Bump(FTotal);
}

std::uint64_t THistogramCounts::MaxI() const noexcept {
    return *std::max_element(FI.begin(), FI.end());
}

std::uint64_t THistogramCounts::MaxQ() const noexcept {
    return *std::max_element(FQ.begin(), FQ.end());
}
