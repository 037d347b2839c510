// The demodulator's soft decisions of a channel: the transmitted symbols plus white Gaussian
// noise at the set signal-to-noise ratio, rounded and clipped to signed 8-bit samples. Symbol k
// is the same in every stream that carries the channel's soft symbols.
#pragma once

#include <cstdint>

#include "SymbolSource.h"

namespace virelm::sim {

class SoftSymbolStream {
  public:
    SoftSymbolStream(const StreamSettings& s, std::uint64_t firstSymbol);

    struct Soft {
        std::int8_t i;
        std::int8_t q;
        std::uint32_t label; // transmitted label
    };
    Soft next();

    // Noise standard deviation per component for a constellation and Es/N0 in dB.
    static double Sigma(Modulation m, double snrDb);
    static std::int8_t Clip8(double v);

  private:
    SymbolSource source_;
    std::uint64_t noiseKey_;
    std::uint64_t index_;
    double sigma_;
};

} // namespace virelm::sim
