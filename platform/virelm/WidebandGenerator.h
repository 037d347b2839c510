// Blocks of the IQ capture stream in format 2: the wideband ADC sample stream, signed 16-bit
// little-endian real samples at the ADC rate. The input holds every transmitter of InputSignals
// at its frequency in the ADC band with its width (root-raised-cosine shaped symbols at its rate,
// a carrier leaking through at -40 dBc), each at the set symbol energy to noise density over a
// white noise floor.
#pragma once

#include <cstdint>

#include "StreamSettings.h"

namespace virelm::sim {

class WidebandGenerator {
  public:
    static constexpr double kNoiseSigma = 8.0; // noise floor, 16-bit units

    static void Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
};

} // namespace virelm::sim
