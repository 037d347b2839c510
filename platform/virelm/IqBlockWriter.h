// Blocks of the IQ capture stream (stream 16) in capture formats 0 and 1.
//  Format 0: two 32-bit words per symbol. A = I (bits 24..31) | Q (bits 16..23) | 1 (bit 0), with
//            bit 16 always set for 8QAM (the symbol is valid); B = Q in bits 0..7. I and Q are
//            the channel's signed 8-bit soft decisions (the same as its demodulator stream's).
//  Format 1: the channel's complex baseband at twice its clock rate, each sample a signed 16-bit
//            real part followed by a signed 16-bit imaginary part (kBasebandScale per
//            constellation unit): every input signal within the channel's band (its own and its
//            neighbours', InputSignals.h) as the matched receive filter gives it (raised-cosine
//            pulses, the own signal through its constellation points at every even sample), at
//            its offset from the channel's oscillator less what the carrier loop tracks, plus
//            white noise at the set symbol energy to noise density of the channel's own signal.
#pragma once

#include <cstdint>

#include "StreamSettings.h"

namespace virelm::sim {

class IqBlockWriter {
  public:
    static constexpr double kBasebandScale = 128.0; // 16-bit units per constellation unit
    // A transmitter's carrier leaks through at this amplitude relative to its signal (-40 dBc).
    static constexpr double kCarrierLeak = 0.01;

    static void Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);

  private:
    static void Symbols(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
    static void Baseband(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
};

} // namespace virelm::sim
