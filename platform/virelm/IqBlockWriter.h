// Blocks of the IQ capture stream (stream 16) in capture formats 0 and 1.
//  Format 0: two 32-bit words per symbol. A = I (bits 24..31) | Q (bits 16..23) | 1 (bit 0), with
//            bit 16 always set for 8QAM (the symbol is valid); B = Q in bits 0..7. I and Q are
//            the channel's signed 8-bit soft decisions (the same as its demodulator stream's).
//  Format 1: complex baseband at two samples per symbol, each sample a signed 16-bit real part
//            followed by a signed 16-bit imaginary part (256 per soft-sample unit): the symbols on
//            even samples, a 4-tap half-band interpolation between them, turned by the baseband
//            carrier offset, plus noise at the set signal-to-noise ratio.
#pragma once

#include <cstdint>

#include "StreamSettings.h"

namespace virelm::sim {

class IqBlockWriter {
  public:
    static void Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);

  private:
    static void Symbols(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
    static void Baseband(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
};

} // namespace virelm::sim
