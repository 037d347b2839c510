// The constellation's signal-to-noise figure in dB and its label. No Qt.
#pragma once

#include <cstdint>
#include <string>

struct TSnrFigure {
    double Value = 0;         // dB ("Ps/Pn" or "Eb/No")
    bool RateUnknown = false; // "Eb/No" with a code rate not yet known (taken as 1)
};

// S: the linear figure of the regions (TConstellationStats::Figure). SNRKind: 0 "Ps/Pn"
// (10 lg S), 1 "Eb/No" (10 lg S - 10 lg Bits - 10 lg Cod1 - 10 lg Cod2); any other value is
// taken as "Ps/Pn". Bits: bits per symbol (below 1 taken as 1). Cod1, Cod2: code rates of the
// loaded decoder chain; a rate that is not in (0, 1] (0.0 before the first load) is taken as 1
// and marks the figure RateUnknown. A value that cannot be computed is 1, as the board's
// software always showed.
TSnrFigure SnrFigure(double S, std::uint8_t SNRKind, int Bits, double Cod1, double Cod2) noexcept;

// "ОСШ = " + Value (dB) with two decimals and Separator (UTF-8 text of the locale's decimal
// separator) as the decimal point + "дБ". UTF-8.
std::string SnrLabel(double Value, const std::string& Separator);
