#include "SpectrumPeaks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Index of the largest of V[From..To] (From <= To); the first one on ties.
std::uint32_t ArgMax(const float* V, std::uint32_t From, std::uint32_t To) {
    std::uint32_t best = From;
    for (std::uint32_t k = From + 1; k <= To; ++k)
        if (V[k] > V[best])
            best = k;
    return best;
}

// Half-width of a line's main lobe under the Blackman window, bins.
constexpr std::int64_t MainLobe = 3;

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

std::optional<TClockLines> FindClockLines(const float* Values, std::uint32_t N, float StepX, float HalfWidth,
                                          float Band, float MinRise) {
    if (Values == nullptr || N < 2 || !(StepX > 0) || !std::isfinite(StepX) || !std::isfinite(HalfWidth) ||
        !std::isfinite(Band) || std::isnan(MinRise))
        return std::nullopt;
    const std::int64_t n = N;
    // Fewer than 8 bins leave no room beyond the carrier line's main lobe.
    if (n / 2 < MainLobe + 1)
        return std::nullopt;
    const double half = static_cast<double>(n / 2);
    // In bins; a view wider than the span counts as the span, its bands keeping their share.
    double width = static_cast<double>(HalfWidth) / StepX, band = static_cast<double>(Band) / StepX;
    if (width > half) {
        band *= half / width;
        width = half;
    }
    if (!(width > 0))
        return std::nullopt;
    const auto outer = static_cast<std::int64_t>(std::nearbyint(width));
    const double innerBins = std::nearbyint(width - band);
    // The nearest bin looked at (one of play inside) lies beyond the carrier line's main lobe.
    const auto inner =
        static_cast<std::int64_t>(std::clamp(innerBins, static_cast<double>(MainLobe + 2), half + 1));
    if (inner > outer)
        return std::nullopt;

    const std::int64_t c = ArgMax(Values, 0, N - 1);
    const auto at = [&](std::int64_t rel) { return Values[((c + rel) % n + n) % n]; };
    // The strongest of the bins Rel - 1 .. Rel + 1 from the carrier line (the first on ties).
    const auto line = [&](std::int64_t rel) {
        std::int64_t best = rel - 1;
        for (std::int64_t k = rel; k <= rel + 1; ++k)
            if (at(k) > at(best))
                best = k;
        return best;
    };
    // A line stands above the bin just beyond its main lobe towards the carrier line: the carrier
    // line's own skirt, falling away from it, is no line. (Outwards may lie the other clock line,
    // folded over the edge close by.)
    const auto peak = [&](std::int64_t rel) {
        return at(rel) > at(rel < 0 ? rel + MainLobe + 1 : rel - MainLobe - 1);
    };
    std::optional<std::pair<std::int64_t, std::int64_t>> pair; // below and above the carrier line
    float weaker = -std::numeric_limits<float>::infinity();
    for (std::int64_t r = inner; r <= outer; ++r) {
        const std::int64_t lo = line(-r), hi = line(r);
        const float w = std::min(at(lo), at(hi));
        if (w > weaker && peak(lo) && peak(hi)) {
            weaker = w;
            pair.emplace(lo, hi);
        }
    }
    if (!pair)
        return std::nullopt;

    std::vector<float> sorted(Values, Values + N);
    const auto middle = sorted.begin() + n / 2;
    std::nth_element(sorted.begin(), middle, sorted.end());
    if (!(weaker >= *middle + MinRise))
        return std::nullopt;
    const std::int64_t carrier = c < n - n / 2 ? c : c - n;
    return TClockLines{static_cast<float>(static_cast<double>(carrier + pair->first) * StepX),
                       static_cast<float>(static_cast<double>(carrier + pair->second) * StepX)};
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
