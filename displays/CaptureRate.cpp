/*
 * Decides the capture pace from the channel's clock rate. CheckCaptureRate gives the interval or a
 * pause for a running capture. CaptureResumes tells a paused capture when to restart. Both branch
 * first on NaN, then on spectrum, then on board generation 3.
 */
#include "CaptureRate.h"

#include <cmath>

namespace {

constexpr double SpectrumLowest = 150; // kHz, every board
constexpr double SymbolsLowestG3 = 10; // kHz, generation 3
constexpr double SymbolsLowest = 200;  // kHz, other boards
constexpr double SymbolsFull = 300;    // kHz, other boards: full pace from here on
constexpr int FullPaceMs = 50, SlowPaceMs = 80;

} // namespace

TCaptureRate CheckCaptureRate(std::uint8_t BoardKind, TCaptureWindow Window, double ClockKHz) {
    TCaptureRate rate;
    // Needed because every comparison with NaN is false. Without it, the spectrum test NaN < 150
    // would be false and the capture would not pause.
    if (std::isnan(ClockKHz)) {
        rate.Pause = true;
        return rate;
    }
    if (Window == TCaptureWindow::Spectrum) {
        rate.Pause = ClockKHz < SpectrumLowest;
        return rate;
    }
    if (BoardKind == 3) {
        rate.Pause = ClockKHz < SymbolsLowestG3;
        return rate;
    }
    // For example, 250 kHz gives 80 ms and 300 kHz gives 50 ms.
    if (ClockKHz >= SymbolsFull)
        rate.IntervalMs = FullPaceMs;
    else if (ClockKHz >= SymbolsLowest)
        rate.IntervalMs = SlowPaceMs;
    else
        rate.Pause = true;
    return rate;
}

bool CaptureResumes(std::uint8_t BoardKind, TCaptureWindow Window, double ClockKHz) {
    if (std::isnan(ClockKHz))
        return false;
    if (Window == TCaptureWindow::Spectrum)
        return ClockKHz >= SpectrumLowest;
    if (BoardKind == 3)
        return ClockKHz >= SymbolsLowestG3;
    // At exactly 200 kHz, a running capture keeps its 80 ms pace, but a paused one stays paused.
    return ClockKHz > SymbolsLowest;
}
