#include "SpectrumValues.h"

#include <algorithm>
#include <charconv>

#include "platform/NumberText.h"
#include <cmath>

TRoundedKHz RoundKHz(double Value) {
    TRoundedKHz r;
    if (!std::isfinite(Value)) {
        r.Value = Value;
        r.Text = std::isnan(Value) ? "NAN" : (Value > 0 ? "INF" : "-INF");
        return r;
    }
    constexpr int Significant = 11, MaxDecimals = 6;
    const double magnitude = std::fabs(Value);
    const int intDigits = magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    const int decimals = std::clamp(Significant - intDigits, 0, MaxDecimals);
    // Half away from zero on the decimal digits, as the text shows them.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(Value * scale) / scale + 0.0; // no "-0"
    // Text and value independent of the C library's locale.
    char buf[400];
    const auto written = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, MaxDecimals);
    r.Text.assign(buf, written.ptr);
    std::from_chars(buf, written.ptr, r.Value);
    return r;
}

TRoundedKHz RoundKHz(double Value, char32_t Separator) {
    TRoundedKHz r = RoundKHz(Value);
    if (const std::size_t dot = r.Text.find('.'); dot != std::string::npos)
        r.Text.replace(dot, 1, platform::Utf8Char(Separator));
    return r;
}

double ClampSpectrClock(double ClockKHz) {
    if (std::isnan(ClockKHz))
        return SpectrClockMin;
    return std::clamp(ClockKHz, SpectrClockMin, SpectrClockMax);
}

bool CarrierRangeKHz(std::uint8_t DemMode, double& Low, double& High) {
    static constexpr double Ranges[3][2] = {{950000, 2150000}, {104000, 176000}, {47000, 93000}};
    if (DemMode > 2)
        return false;
    Low = Ranges[DemMode][0];
    High = Ranges[DemMode][1];
    return true;
}

double ClampCarrier(std::uint8_t DemMode, double CarrierKHz) {
    double low = 0, high = 0;
    if (!CarrierRangeKHz(DemMode, low, high))
        return CarrierKHz;
    if (std::isnan(CarrierKHz))
        return low;
    return std::clamp(CarrierKHz, low, high);
}
