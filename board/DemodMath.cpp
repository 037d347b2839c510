/*
 * Turns carrier and clock settings into demodulator register words, and measured register values
 * back into MHz, all in long double. ClockPathHz first limits the clock with LimitedClockHz, and
 * every word is reduced modulo 2^32 by RoundLow32.
 */
#include "DemodMath.h"

#include <cmath>

#include "Defines.h"

namespace demod {

namespace {

// Intermediate values in extended precision.
constexpr long double Fs = AdcSampleRate;
constexpr long double FsM = Fs / 1000000.0L;
constexpr long double Two32 = 4294967296.0L;
constexpr long double Two26 = 67108864.0L;
constexpr std::uint32_t ClockWordMax = (1u << 26) - 1;

} // namespace

// Negative values wrap as in two's complement: X = -1 gives low = 2^32 - 1 = 4294967295.
std::uint32_t RoundLow32(long double X) {
    const long double r = std::nearbyint(X);
    if (!std::isfinite(r))
        return 0;
    long double low = std::fmod(r, Two32); // exact for an integer value
    if (low < 0)
        low += Two32;
    return static_cast<std::uint32_t>(low);
}

std::uint32_t CarrierWord(double CarrierKHz, double CentralKHz) {
    const double a = CarrierKHz / 1000.0; // MHz
    // Example: 70000 kHz gives a = 70 and a word close to 2^32 x 0.375, about 1.61e9.
    if (a < 200.0)
        return RoundLow32(Two32 * a / FsM);
    const long double central = static_cast<long double>(CentralKHz) / 1000.0L;
    return RoundLow32(Two32 * ((FsM - central) - 140.0L + a) / FsM);
}

long double ClockLimitLowHz() {
    // The table needs a clock strictly above Fs / 2^20.
    return std::nextafter(static_cast<long double>(Fs / 1048576.0L), static_cast<long double>(INFINITY));
}

long double ClockLimitHighHz() {
    return Fs / 128.0L;
}

long double LimitedClockHz(long double ClockHz) {
    long double c = ClockHz;
    // NaN fails every comparison, so the negated test sends it to the lowest clock.
    if (!(c >= ClockLimitLowHz())) // also a clock that is not a number
        c = ClockLimitLowHz();
    if (c > ClockLimitHighHz())
        c = ClockLimitHighHz();
    return c;
}

TClockPath ClockPath(double ClockKHz, std::uint16_t Kvps) {
    return ClockPathHz(static_cast<long double>(ClockKHz) * 1000.0L, Kvps);
}

TClockPath ClockPathHz(long double ClockHz, std::uint16_t Kvps) {
    const long double c = LimitedClockHz(ClockHz);
    int k = 0;
    // Example: 500000 Hz is not above Fs / 256 (about 729167) but is above Fs / 512 (about
    // 364583), so k = 1: Diap 14, Kdec 2.
    while (k < 12 && !(c > Fs / std::ldexp(1.0L, 8 + k)))
        ++k;
    TClockPath path{};
    path.Diap = static_cast<std::uint16_t>(15 - k);
    path.Kdec = static_cast<std::uint16_t>(1u << k);
    path.KShift = static_cast<std::uint16_t>(k);
    const long double X = c * 32.0L * Kvps * path.Kdec;
    // The clock c is always positive here, so only Kvps = 0 lands here, and Word stays 0.
    if (X <= 0)
        return path;
    std::uint32_t word = RoundLow32(Two26 * X / Fs);
    if (word > ClockWordMax) // never into the ratio field
        word = ClockWordMax;
    // For 500000 Hz and Kvps 4 (k = 1): X = 128e6, ratio = trunc(46.67) = 46, word about 4.6e7.
    const auto ratio = static_cast<std::uint32_t>(std::trunc(32.0L * Fs / X)) & 63u;
    path.Word = word | (ratio << 26);
    return path;
}

std::uint32_t FilterWord(std::uint32_t I, double X) {
    // A negative coefficient keeps its 16-bit two's-complement form: X = -0.5 gives -1024, masked
    // to 0xFC00.
    return (I << 16) + (RoundLow32(static_cast<long double>(X) * 2048.0L) & 0xFFFFu);
}

double MeasuredCarrierMHz(std::uint32_t R, double CentralKHz) {
    return static_cast<double>((static_cast<long double>(CentralKHz) / 1000.0L + 140.0L) -
                               (1.0L - R / Two32) * FsM);
}

double MeasuredClockMHz(std::uint32_t M, std::uint16_t Kvps, std::uint16_t Kdec) {
    if (Kvps == 0 || Kdec == 0)
        return 0;
    return static_cast<double>(M * FsM / Two26 / 32.0L / Kvps / Kdec);
}

} // namespace demod
