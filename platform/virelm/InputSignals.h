// The signals at the board's input. The transmitter of each channel sits at a fixed true
// frequency with a fixed symbol rate: board settings (SimConfig::signalKHz, signalClockKHz) or,
// by default, the channel's first programmed carrier plus the carrier offset and its first
// programmed clock. Retuning a channel therefore moves the channel, not its signal.
//
// A true frequency is held in the input's own terms: the L-band frequency behind the converter
// (while the converter is tuned at or above 200 MHz) or the intermediate frequency (below), each
// latched on its own, so a change of input mode finds the signals of that mode again.
// Not thread-safe: the board holds its lock around every call.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "SimConfig.h"
#include "StreamSettings.h"

namespace virelm::sim {

class RegisterFile;

class InputSignals {
  public:
    explicit InputSignals(const SimConfig& config);

    // The carrier word of channel ch was written: oscillatorHz is the channel's oscillator in
    // the ADC band, converterHz the converter's tuning.
    void carrierWritten(unsigned ch, double oscillatorHz, double converterHz);
    // The clock path of channel ch was completed (decimation written): clockHz its symbol rate.
    void clockWritten(unsigned ch, double clockHz);

    // The input's signals as the ADC sees them now, into s.inputs / s.signalCount. A channel
    // without a true frequency in the current input mode, or whose rate is not within 0 and a
    // quarter of the ADC rate, sends nothing; clockNowHz[ch] stands in for a clock never
    // latched. Channels whose signals coincide in frequency and rate are one
    // transmitter: the lowest of them is listed, and owner[ch] gives each channel's index in
    // s.inputs (-1: none).
    void fill(StreamSettings& s, double converterHz, const std::array<Modulation, 16>& modulation,
              const std::array<double, 16>& clockNowHz, std::array<int, 16>& owner) const;

    // The signals of an IQ capture of channel s.channel (s.kind IqBaseband or IqWideband) from
    // the board's registers; for the baseband also the channel's oscillator, its own signal and
    // the offset its carrier loop removes (tracking on and the signal within half a clock rate).
    void describe(StreamSettings& s, const RegisterFile& regs) const;

    // Input frequency (L-band behind a converter tuned at or above 200 MHz, else IF) of a
    // frequency in the ADC band, and back (into 0 .. kAdcRate).
    static bool LBand(double converterHz) { return converterHz >= 200e6; }
    static double InputHz(double adcHz, double converterHz);
    static double AdcHz(double inputHz, double converterHz);

  private:
    struct Latch {
        bool set = false;
        double hz = 0;
    };
    SimConfig config_;
    std::array<Latch, 16> lband_{}, intermediate_{}, clock_{};
};

// "1:1000001.5;3:140001.5": values per channel 1..16 into out[ch - 1] (other entries kept).
// False (and out untouched) when the text is malformed or a value is not positive.
VIRELM_API bool ParseChannelValues(const std::string& text, std::array<double, 16>& out);

} // namespace virelm::sim
