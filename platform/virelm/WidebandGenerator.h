// Blocks of the IQ capture stream in format 2: the wideband ADC sample stream, signed 16-bit
// little-endian real samples at the ADC rate. The input holds one line per programmed channel,
// at the channel's oscillator frequency plus the signals' carrier offset (a line in the first
// Nyquist zone or its alias), over a white noise floor.
#pragma once

#include <cstdint>

#include "StreamSettings.h"

namespace virelm::sim {

class WidebandGenerator {
  public:
    static constexpr double kLineAmplitude = 1000.0; // per line, 16-bit units
    static constexpr double kNoiseSigma = 40.0;      // 16-bit units

    static void Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
};

} // namespace virelm::sim
