#include "SpectrumPeaks.h"

#include <algorithm>
#include <cmath>

namespace {

// Index of the largest of V[From..To] (From <= To); the first one on ties.
std::uint32_t ArgMax(const float* V, std::uint32_t From, std::uint32_t To) {
    std::uint32_t best = From;
    for (std::uint32_t k = From + 1; k <= To; ++k)
        if (V[k] > V[best])
            best = k;
    return best;
}

} // namespace

std::int64_t SpanBin(std::uint32_t N, float StepX, double F) {
    if (N == 0 || !(StepX > 0) || !std::isfinite(StepX) || std::isnan(F))
        return 0;
    // Held within the span before rounding, so that no offset, however far outside, gives an
    // index outside the array.
    const double first = -static_cast<double>(N / 2);
    const double last = static_cast<double>(N - N / 2) - 1;
    return static_cast<std::int64_t>(std::nearbyint(std::clamp(F / StepX, first, last)));
}

float FindPeakFreq(const float* Values, std::uint32_t N, float StepX, float F1, float F2) {
    if (Values == nullptr || N == 0 || !(StepX > 0) || !std::isfinite(StepX))
        return 0.0f;
    if (std::isnan(F1) || std::isnan(F2))
        return 0.0f;
    std::int64_t c = SpanBin(N, StepX, F1), e = SpanBin(N, StepX, F2);
    if (c > e)
        std::swap(c, e);
    const std::int64_t n = N;
    const auto offset = [&](std::uint32_t k) {
        const std::int64_t signedBin =
            k < n - n / 2 ? static_cast<std::int64_t>(k) : static_cast<std::int64_t>(k) - n;
        return static_cast<float>(static_cast<double>(signedBin) * StepX);
    };
    if (c < 0 && e >= 0) {
        // Through 0 kHz: bins 0 .. e and N + c .. N - 1.
        const std::uint32_t k1 = ArgMax(Values, 0, static_cast<std::uint32_t>(e));
        const std::uint32_t k2 =
            ArgMax(Values, static_cast<std::uint32_t>(c + n), static_cast<std::uint32_t>(n - 1));
        const float f1 = static_cast<float>(static_cast<double>(k1) * StepX);
        const float f2 = static_cast<float>(static_cast<double>(static_cast<std::int64_t>(k2) - n) * StepX);
        return Values[k1] > Values[k2] ? f1 : f2;
    }
    const auto wrap = [&](std::int64_t b) { return static_cast<std::uint32_t>((b + n) % n); };
    return offset(ArgMax(Values, wrap(c), wrap(e)));
}

double FindLocalMax(const double* Points, std::uint32_t Count, std::int64_t Index, float StepX) {
    if (Points == nullptr || Count == 0)
        return 0.0;
    const std::int64_t last = static_cast<std::int64_t>(Count) - 1;
    const std::int64_t at = std::clamp<std::int64_t>(Index, 0, last);
    const std::int64_t from = std::max<std::int64_t>(at - LocalMaxReach, 0);
    const std::int64_t to = std::min<std::int64_t>(at + LocalMaxReach, last);
    std::int64_t best = from;
    for (std::int64_t i = from + 1; i <= to; ++i)
        if (Points[i] > Points[best])
            best = i;
    return static_cast<double>(best) * StepX;
}
