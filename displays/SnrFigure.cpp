/*
 * Converts the linear region figure to dB, subtracting bits per symbol and code rates for Eb/No,
 * and formats it as a label using the locale's decimal separator.
 */
#include "SnrFigure.h"

#include <charconv>
#include <cmath>

namespace {

bool RateKnown(double rate) noexcept {
    return std::isfinite(rate) && rate > 0.0 && rate <= 1.0;
}

} // namespace

TSnrFigure SnrFigure(double S, std::uint8_t SNRKind, int Bits, double Cod1, double Cod2) noexcept {
    TSnrFigure f;
    // A non-positive or non-finite S becomes 1, that is 0 dB.
    if (!std::isfinite(S) || S <= 0.0)
        S = 1.0;
    double value = 10.0 * std::log10(S);
    if (SNRKind == 1) {
        f.RateUnknown = !RateKnown(Cod1) || !RateKnown(Cod2);
        const double r1 = RateKnown(Cod1) ? Cod1 : 1.0;
        const double r2 = RateKnown(Cod2) ? Cod2 : 1.0;
        // Example: S = 100, Bits 2, rates 0.5 and 0.75 give 20 - (3.01 - 3.01 - 1.25), about 21.25
        // dB.
        value -= 10.0 * std::log10(Bits >= 1 ? Bits : 1) + 10.0 * std::log10(r1) + 10.0 * std::log10(r2);
    }
    f.Value = std::isfinite(value) ? value : 1.0;
    return f;
}

std::string SnrLabel(double Value, const std::string& Separator) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, 2);
    std::string number = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("1.00");
    std::string text = "ОСШ = ";
    for (char c : number)
        text += c == '.' ? Separator : std::string(1, c);
    text += "дБ";
    return text;
}
