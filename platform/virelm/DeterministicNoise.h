// Counter-based randomness: every value is a pure function of a stream key and an index, so
// any block of a stream can be regenerated alone. Not for cryptography.
#pragma once

#include <cstdint>

namespace virelm::sim {

class DeterministicNoise {
  public:
    // Independent domains of the keys.
    enum Domain : std::uint64_t { DataBits = 1, SoftNoise = 2, BasebandNoise = 3, WidebandNoise = 4 };

    // Key of one random sequence: (seed, domain, channel).
    static std::uint64_t Key(std::uint64_t seed, Domain domain, std::uint32_t channel);
    // 64 well-mixed bits at position index of the sequence (splitmix64 at that position).
    static std::uint64_t At(std::uint64_t key, std::uint64_t index) {
        return Mix(key + (index + 1) * 0x9E3779B97F4A7C15ull);
    }
    // Standard normal sample from 16 of those bits (lane 0..3): the quantile of one of 65536
    // equal-probability cells.
    static double Gauss(std::uint64_t bits, unsigned lane);

    static std::uint64_t Mix(std::uint64_t x) {
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }
};

} // namespace virelm::sim
