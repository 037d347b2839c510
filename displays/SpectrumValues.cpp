/*
 * Rounds frequencies for display from their exact decimal digits instead of binary arithmetic, and
 * holds clock and carrier values to the ranges the displays accept. RoundKHz prints the magnitude
 * with 60 fixed decimals and keeps 11 significant digits, with at most 6 decimals. It rounds half
 * away from zero by carrying through the digit string, then parses the text back so that Value and
 * Text agree. The overload with a separator only swaps the decimal point.
 */
#include "SpectrumValues.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

TRoundedKHz RoundKHz(double Value) {
    TRoundedKHz r;
    if (!std::isfinite(Value)) {
        r.Value = Value;
        r.Text = std::isnan(Value) ? "NAN" : (Value > 0 ? "INF" : "-INF");
        return r;
    }
    constexpr int Significant = 11, MaxDecimals = 6;
    // The magnitude's exact decimal digits: a double from 1/256 on has at most 60 fraction digits.
    // Text and value independent of the C library's locale.
    constexpr int ExactDecimals = 60;
    char buf[400];
    const auto written =
        std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::fixed, ExactDecimals);
    const std::string exact(buf, written.ptr);
    const std::size_t dot = exact.find('.');
    // Below 1, the leading '0' counts as one integer digit, so 0.5 keeps 6 decimals. 123456.7 has
    // 6 integer digits and keeps 5.
    const int intDigits = exact[0] == '0' ? 1 : static_cast<int>(dot);
    const int decimals = std::clamp(Significant - intDigits, 0, MaxDecimals);
    // Half away from zero on the digits kept, judged on the exact value.
    std::string kept = exact.substr(0, dot) + exact.substr(dot + 1, static_cast<std::size_t>(decimals));
    // Only the first dropped digit decides the rounding. For example, 12345678901.5 keeps 11
    // integer digits and no decimals, and the '5' lifts it to 12345678902. A run of 9s carries to
    // the left, and when every digit is 9 a leading 1 is added: 99999999999.5 becomes
    // 100000000000.000000.
    if (exact[dot + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    const std::size_t intLength = kept.size() - static_cast<std::size_t>(decimals);
    std::string text = kept.substr(0, intLength) + "." + kept.substr(intLength) +
                       std::string(static_cast<std::size_t>(MaxDecimals - decimals), '0');
    if (Value < 0 && kept.find_first_not_of('0') != std::string::npos)
        text.insert(text.begin(), '-'); // no "-0"
    // Value is parsed back from the rounded text, so it is the double nearest to the digits that
    // are shown.
    std::from_chars(text.data(), text.data() + text.size(), r.Value);
    r.Text = std::move(text);
    return r;
}

TRoundedKHz RoundKHz(double Value, char32_t Separator) {
    TRoundedKHz r = RoundKHz(Value);
    if (const std::size_t dot = r.Text.find('.'); dot != std::string::npos)
        r.Text.replace(dot, 1, platform::Utf8Char(Separator));
    return r;
}

double ClampSpectrClock(double ClockKHz) {
    // std::clamp returns a NaN unchanged, so a NaN is mapped to the minimum before the clamp.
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
    // As with the clock, a NaN carrier would pass through std::clamp, so it becomes the bottom of
    // the mode's range.
    if (std::isnan(CarrierKHz))
        return low;
    return std::clamp(CarrierKHz, low, high);
}
