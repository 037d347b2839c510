/*
 * Turns a channel's transmitted symbols into noisy signed 8-bit soft samples. Each symbol's noise
 * word is drawn by key and symbol index, so a stream begun at any symbol gives that symbol the
 * same noise.
 */
#include "SoftSymbolStream.h"

#include <cmath>

#include "DeterministicNoise.h"
#include "SampleBytes.h"

namespace virelm::sim {

SoftSymbolStream::SoftSymbolStream(const StreamSettings& s, std::uint64_t firstSymbol)
    : source_(s.seed, s.channel, s.modulation, firstSymbol, s.tx),
      noiseKey_(DeterministicNoise::Key(s.seed, DeterministicNoise::SoftNoise, s.channel)),
      index_(firstSymbol), sigma_(Sigma(s.modulation, s.snrDb)) {}

double SoftSymbolStream::Sigma(Modulation m, double snrDb) {
    double snr = std::pow(10.0, snrDb / 10.0);
    return std::sqrt(Constellation::Of(m).meanEnergy() / (2.0 * snr));
}

std::int8_t SoftSymbolStream::Clip8(double v) {
    // Rounds half to even before clipping: 2.5 gives 2, -128.5 gives -128 and 130.4 gives 127.
    double r = RoundHalfEven(v);
    if (r > 127)
        return 127;
    if (r < -128)
        return -128;
    return static_cast<std::int8_t>(r);
}

SoftSymbolStream::Soft SoftSymbolStream::next() {
    SymbolSource::Symbol sym = source_.next();
    const std::uint64_t bits = DeterministicNoise::At(noiseKey_, index_++);
    return {Clip8(sym.point.i + sigma_ * DeterministicNoise::Gauss(bits, 0)),
            Clip8(sym.point.q + sigma_ * DeterministicNoise::Gauss(bits, 1)), sym.label};
}

} // namespace virelm::sim
