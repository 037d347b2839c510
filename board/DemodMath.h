// Register-word arithmetic of the demodulator channels (pure functions, any thread).
#pragma once

#include <cstdint>

namespace demod {

// The low 32 bits of the integer nearest to X (ties to even); 0 for a value that is not finite.
std::uint32_t RoundLow32(long double X);

// Carrier oscillator word for a carrier of CarrierKHz: the IF formula below 200 MHz, the L-band
// formula (relative to the converter centre CentralKHz) from 200 MHz on.
std::uint32_t CarrierWord(double CarrierKHz, double CentralKHz);

// Clock path of one channel for a symbol clock.
struct TClockPath {
    std::uint16_t Diap;   // clock-path range code, 15 - k
    std::uint16_t Kdec;   // decimation factor, 2^k
    std::uint16_t KShift; // decimation shift, k
    std::uint32_t Word;   // $0C0 register: bits 0-25 oscillator word, bits 26-31 ratio
};

// Lowest and highest clock (Hz) the decimation table covers: every clock above Fs / 2^20 up to
// Fs / 128, where the oscillator word reaches its 26 bits. Clocks outside are limited to it.
long double ClockLimitLowHz();
long double ClockLimitHighHz();
// ClockHz limited to the table's range (a value that is not a number gives the lowest clock).
long double LimitedClockHz(long double ClockHz);
// Decimation row and clock word for a clock of ClockHz with Kvps samples per symbol (4): the
// smallest k (0..12) with clock > Fs / 2^(8 + k).
TClockPath ClockPathHz(long double ClockHz, std::uint16_t Kvps);
// The same for a clock in kHz.
TClockPath ClockPath(double ClockKHz, std::uint16_t Kvps);

// Filter coefficient word for index I: (I shl 16) + (Round(X * 2048) and $FFFF).
std::uint32_t FilterWord(std::uint32_t I, double X);

// Measured carrier (MHz) from the carrier register R and the converter centre (kHz).
double MeasuredCarrierMHz(std::uint32_t R, double CentralKHz);
// Measured clock (MHz) from the clock register M; 0 when the channel has no coefficients.
double MeasuredClockMHz(std::uint32_t M, std::uint16_t Kvps, std::uint16_t Kdec);

} // namespace demod
