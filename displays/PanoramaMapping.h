// Frequency arithmetic of the panorama window: where the bins of the wideband spectrum lie in the
// input mode's frequency units, the band of the coarse view, the marker search, the band that the
// fine view may take, and the carrier and clock formed from cursors. Plain C++, any thread.
//
// Frequencies are kHz in double precision unless a name says MHz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "SpectrumValues.h"

namespace panorama {

// Wideband block: 16384 pairs of 16-bit ADC samples (65536 bytes) make one 32768-point spectrum.
constexpr std::uint32_t CoarseWords = 16384;
constexpr std::uint32_t CoarseBlockBytes = CoarseWords * 4;
constexpr std::uint32_t CoarseBins = 2 * CoarseWords;
// Fine view: 8192-point spectra of the channel's complex baseband (4 bytes a sample).
constexpr std::uint32_t FineSize = 8192;

// View band of the coarse tab, MHz.
constexpr double ViewBandMin = 1, ViewBandMax = 72, ViewBandDefault = 72;
// Widths of the coarse view that the fine tab accepts, kHz (both ends included).
constexpr double FineBandMin = 100, FineBandMax = 1400;
// Clock a display may set, kHz (both ends included).
constexpr double ClockMin = SpectrClockMin, ClockMax = SpectrClockMax;

// Input mode of the board (TVirelHWClass::DemMode).
enum class TInputMode : std::uint8_t { LBand = 0, If140 = 1, If70 = 2 };
// 0 L-band, 2 IF 70 MHz, anything else IF 140 MHz.
TInputMode InputModeOf(std::uint8_t demMode) noexcept;

// Carriers a channel can be tuned to, kHz: the input mode's range (converter 950000..2150000,
// IF 140 104000..176000, IF 70 47000..93000) within 36000 kHz of the central frequency `central`.
struct TRange {
    double Low, High;
    bool Holds(double v) const noexcept { return v >= Low && v <= High; }
};
TRange CarrierRange(TInputMode mode, double central) noexcept;

// Where the bins of the 32768-point wideband spectrum lie. Bins FirstBin..LastBin are the ones
// the mode shows; bin k lies at X(k).
struct TCoarseGeometry {
    TInputMode Mode{};
    double Fd = 0;     // input-mode frequency: IF lower zone edge, L-band 71971.03125
    double StartX = 0; // L-band: frequency of the band centre (bin 8192), else 0
    int K_PCH = 1;     // factor of the bin spacing in the IF modes (2 in IF 70)
    double StepX = 0;  // bin spacing, kHz
    std::uint32_t FirstBin = 0, LastBin = 0;
    double FirstX = 0; // X of FirstBin

    double X(std::uint32_t bin) const noexcept { return FirstX + (double(bin) - double(FirstBin)) * StepX; }
};
// centrFreq: the converter's centre (L-band), kHz; unused in the IF modes.
TCoarseGeometry CoarseGeometry(TInputMode mode, double centrFreq) noexcept;

// The view band in MHz held to 1..72; NaN gives the default.
double ClampViewBand(double mhz) noexcept;

// Points of one coarse drawing: the shown bins of `spectrum` (CoarseBins values) whose X lies
// strictly inside centre ± viewBand/2. Writes at most xs.size() (= ys.size()) points, returns how
// many.
std::size_t CoarsePoints(std::span<const float> spectrum, const TCoarseGeometry& g, double centre,
                         double viewBandMHz, std::span<double> xs, std::span<double> ys) noexcept;

// Marker search: the strongest stored point (Y above -1000 dB, the first on ties) with X strictly
// inside marker ± width/2 and the visible range; width is at least the points' spacing. Returns
// its index, none when no point qualifies.
std::optional<std::size_t> StrongestNear(std::span<const double> xs, std::span<const double> ys,
                                         double marker, double range, double visMin, double visMax) noexcept;
// Search range cut to the visible span (rounded) when it exceeds it.
int FitSearchRange(int range, double visMin, double visMax) noexcept;

// The coarse view as the fine tab takes it.
struct TFineBand {
    double Low = 0, High = 0; // kHz
    double Width() const noexcept { return High - Low; }
    double Centre() const noexcept { return (High + Low) / 2; }
};
enum class TFineGate { Accepted, TooWide, TooNarrow, CarrierOutOfRange };
// Width 100..1400 kHz, and a centre that the channel can be tuned to (CarrierRange).
TFineGate CheckFineBand(const TFineBand& band, TInputMode mode, double central) noexcept;

// X of the fine spectrum's point i (0..N-1) of a transform of N points of a baseband sampled at
// fdis kHz around `carrier`: the bins in order of frequency, bin N/2 at the carrier.
inline double FineX(std::uint32_t i, std::uint32_t n, double fdis, double carrier) noexcept {
    return carrier + (double(i) - double(n / 2)) * fdis / n;
}
// Points of one fine drawing: the middle half of the shifted spectrum (N/2 points, X = FineX).
std::size_t FinePoints(std::span<const float> spectrum, double fdis, double carrier, std::span<double> xs,
                       std::span<double> ys) noexcept;

// A frequency as the board takes it from a display: fixed with 11 significant digits and 6
// decimals, read back.
double BoardRound(double kHz) noexcept;

// Carrier and clock from two cursors (in either order); the carrier within CarrierRange.
struct TCarrClock {
    double Carr = 0, Clock = 0;
};
enum class TCursorSet { Ok, ClockOutOfRange, CarrierOutOfRange };
TCursorSet CursorsToCarrClock(double x0, double x1, TInputMode mode, double central,
                              TCarrClock& out) noexcept;

} // namespace panorama
