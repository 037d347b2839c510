#include "SoftSymbolStream.h"

#include <cmath>

#include "DeterministicNoise.h"

namespace virelm::sim {

SoftSymbolStream::SoftSymbolStream(const StreamSettings& s, std::uint64_t firstSymbol)
    : source_(s.seed, s.channel, s.modulation, firstSymbol), seed_(s.seed), channel_(s.channel),
      index_(firstSymbol), sigma_(Sigma(s.modulation, s.snrDb)) {}

double SoftSymbolStream::Sigma(Modulation m, double snrDb) {
    double snr = std::pow(10.0, snrDb / 10.0);
    return std::sqrt(Constellation::Of(m).meanEnergy() / (2.0 * snr));
}

std::int8_t SoftSymbolStream::Clip8(double v) {
    double r = std::nearbyint(v);
    if (r > 127)
        return 127;
    if (r < -128)
        return -128;
    return static_cast<std::int8_t>(r);
}

SoftSymbolStream::Soft SoftSymbolStream::next() {
    SymbolSource::Symbol sym = source_.next();
    std::uint64_t k = index_++;
    double ni = DeterministicNoise::Gauss(seed_, DeterministicNoise::SoftNoise, channel_, 2 * k);
    double nq = DeterministicNoise::Gauss(seed_, DeterministicNoise::SoftNoise, channel_, 2 * k + 1);
    return {Clip8(sym.point.i + sigma_ * ni), Clip8(sym.point.q + sigma_ * nq), sym.label};
}

} // namespace virelm::sim
