// Frequencies that the displays set: their rounding and their ranges (the carrier ranges serve the
// main window too).
#pragma once

#include <cstdint>
#include <string>

// A frequency rounded as the window shows it: to 11 significant digits with at most 6 decimals,
// half away from zero on the value's exact decimal digits; Text with exactly 6 decimals and '.'
// as the decimal point.
struct TRoundedKHz {
    double Value = 0;
    std::string Text;
};
TRoundedKHz RoundKHz(double Value);
// The same with Separator as the decimal point of Text.
TRoundedKHz RoundKHz(double Value, char32_t Separator);

// Clock rate range of the demodulator that the displays set, kHz.
constexpr double SpectrClockMin = 2.9;
constexpr double SpectrClockMax = 1457;
// Clock held within SpectrClockMin..SpectrClockMax (a value that is no number gives the minimum).
double ClampSpectrClock(double ClockKHz);

// Carrier range of input mode DemMode (0 converter 950000..2150000, 1 IF 140 MHz
// 104000..176000, 2 IF 70 MHz 47000..93000 kHz); false for another mode.
bool CarrierRangeKHz(std::uint8_t DemMode, double& Low, double& High);
// Carrier held within the range of DemMode (unchanged for a mode without one).
double ClampCarrier(std::uint8_t DemMode, double CarrierKHz);
