#include "PanoramaMapping.h"

#include <algorithm>
#include <cmath>

namespace panorama {

namespace {

// Input-mode frequencies, kHz: half the ADC rate (IF 140), a quarter (IF 70); the L-band constant
// and its complement that make bin 8192 fall on the band centre.
constexpr double FdIf140 = 93333.3359375;
constexpr double FdIf70 = 46666.66796875;
constexpr double FdLBand = 71971.03125;
constexpr double LBandStepSum = 21362.304611;
// Bins of the L-band view: 1875..14507 (12633 points).
constexpr std::uint32_t LBandFirst = 1875, LBandLast = CoarseWords - 1877;
// How far from the central frequency a channel's carrier may lie, kHz.
constexpr double ChannelReach = 36000;

} // namespace

TInputMode InputModeOf(std::uint8_t demMode) noexcept {
    if (demMode == 0)
        return TInputMode::LBand;
    return demMode == 2 ? TInputMode::If70 : TInputMode::If140;
}

TRange CarrierRange(TInputMode mode, double central) noexcept {
    TRange r{0, 0};
    CarrierRangeKHz(static_cast<std::uint8_t>(mode), r.Low, r.High);
    // A channel's oscillator reaches the central frequency plus or minus 36 MHz.
    r.Low = std::max(r.Low, central - ChannelReach);
    r.High = std::min(r.High, central + ChannelReach);
    return r;
}

TCoarseGeometry CoarseGeometry(TInputMode mode, double centrFreq) noexcept {
    TCoarseGeometry g;
    g.Mode = mode;
    if (mode == TInputMode::LBand) {
        g.Fd = FdLBand;
        g.StartX = centrFreq;
        g.K_PCH = 1;
        g.StepX = (FdLBand + LBandStepSum) / CoarseWords;
        g.FirstBin = LBandFirst;
        g.LastBin = LBandLast;
        g.FirstX = centrFreq - FdLBand / 2;
        return g;
    }
    // IF modes: the zone from Fd to 2 Fd; bin k shows the input at k times the spacing.
    g.Fd = mode == TInputMode::If70 ? FdIf70 : FdIf140;
    g.K_PCH = mode == TInputMode::If70 ? 2 : 1;
    g.StepX = g.Fd / CoarseWords * g.K_PCH;
    g.FirstBin = CoarseWords / g.K_PCH;
    g.LastBin = 2 * g.FirstBin - 1;
    g.FirstX = g.FirstBin * g.StepX;
    return g;
}

double ClampViewBand(double mhz) noexcept {
    if (std::isnan(mhz))
        return ViewBandDefault;
    return std::clamp(mhz, ViewBandMin, ViewBandMax);
}

std::size_t CoarsePoints(std::span<const float> spectrum, const TCoarseGeometry& g, double centre,
                         double viewBandMHz, std::span<double> xs, std::span<double> ys) noexcept {
    const double half = viewBandMHz * 1000 / 2;
    const double lo = centre - half, hi = centre + half;
    const std::size_t room = std::min(xs.size(), ys.size());
    if (spectrum.empty() || !(g.StepX > 0))
        return 0;
    const std::uint32_t last =
        std::min<std::uint32_t>(g.LastBin, static_cast<std::uint32_t>(spectrum.size()) - 1);
    // The first bin inside the band, found from its frequency; X always from the bin number.
    std::uint32_t k = g.FirstBin;
    if (lo > g.FirstX) {
        const double skip = std::floor((lo - g.FirstX) / g.StepX);
        k = skip >= double(last - g.FirstBin) ? last : g.FirstBin + static_cast<std::uint32_t>(skip);
    }
    std::size_t n = 0;
    for (; k <= last && n < room; ++k) {
        const double x = g.X(k);
        if (x >= hi)
            break;
        if (x <= lo)
            continue;
        xs[n] = x;
        ys[n] = spectrum[k];
        ++n;
    }
    return n;
}

std::optional<std::size_t> StrongestNear(std::span<const double> xs, std::span<const double> ys,
                                         double marker, double range, double visMin, double visMax) noexcept {
    const std::size_t count = std::min(xs.size(), ys.size());
    double width = range;
    if (count >= 2)
        width = std::max(width, xs[1] - xs[0]);
    const double lo = std::max(marker - width / 2, visMin);
    const double hi = std::min(marker + width / 2, visMax);
    std::optional<std::size_t> best;
    double bestY = -1000;
    for (std::size_t i = 0; i < count; ++i) {
        if (xs[i] > lo && xs[i] < hi && ys[i] > bestY) {
            bestY = ys[i];
            best = i;
        }
    }
    return best;
}

int FitSearchRange(int range, double visMin, double visMax) noexcept {
    const double span = visMax - visMin;
    if (!(span >= 0) || range <= span)
        return range;
    return span >= 2147483647.0 ? range : static_cast<int>(std::nearbyint(span));
}

TFineGate CheckFineBand(const TFineBand& band, TInputMode mode, double central) noexcept {
    const double width = band.Width();
    if (width > FineBandMax)
        return TFineGate::TooWide;
    if (!(width >= FineBandMin))
        return TFineGate::TooNarrow;
    if (!CarrierRange(mode, central).Holds(band.Centre()))
        return TFineGate::CarrierOutOfRange;
    return TFineGate::Accepted;
}

std::size_t FinePoints(std::span<const float> spectrum, double fdis, double carrier, std::span<double> xs,
                       std::span<double> ys) noexcept {
    const auto n = static_cast<std::uint32_t>(spectrum.size());
    const std::size_t room = std::min(xs.size(), ys.size());
    std::size_t count = 0;
    // Points i = N/4 .. 3N/4-1 of the spectrum in frequency order; point i is bin (i - N/2) mod N.
    for (std::uint32_t i = n / 4; i < n - n / 4 && count < room; ++i) {
        const std::uint32_t k = (i + n / 2) % n;
        xs[count] = FineX(i, n, fdis, carrier);
        ys[count] = spectrum[k];
        ++count;
    }
    return count;
}

double BoardRound(double kHz) noexcept {
    try {
        return RoundKHz(kHz).Value;
    } catch (...) {
        return kHz; // no memory for the text: the value as it is
    }
}

TCursorSet CursorsToCarrClock(double x0, double x1, TInputMode mode, double central,
                              TCarrClock& out) noexcept {
    if (x0 > x1)
        std::swap(x0, x1);
    const double carr = BoardRound((x0 + x1) / 2);
    const double clock = BoardRound(x1 - x0);
    if (!(clock >= ClockMin && clock <= ClockMax))
        return TCursorSet::ClockOutOfRange;
    if (!CarrierRange(mode, central).Holds(carr))
        return TCursorSet::CarrierOutOfRange;
    out = {carr, clock};
    return TCursorSet::Ok;
}

} // namespace panorama
