// Counter-based randomness: every value is a pure function of its key, so any block of a stream
// can be regenerated alone. Not for cryptography.
#pragma once

#include <cstdint>

namespace virelm::sim {

class DeterministicNoise {
  public:
    // Independent domains of the keys.
    enum Domain : std::uint64_t {
        DataBits = 1,
        SoftNoise = 2,
        BasebandNoise = 3,
        WidebandNoise = 4,
        LinePhase = 5
    };

    // 64 well-mixed bits of (seed, domain, channel, index).
    static std::uint64_t Bits(std::uint64_t seed, Domain domain, std::uint32_t channel, std::uint64_t index);
    // A standard normal sample of the same key (quantiles of 65536 equal-probability cells).
    static double Gauss(std::uint64_t seed, Domain domain, std::uint32_t channel, std::uint64_t index);

    static std::uint64_t Mix(std::uint64_t x);
};

} // namespace virelm::sim
