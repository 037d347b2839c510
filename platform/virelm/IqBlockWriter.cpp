#include "IqBlockWriter.h"

#include <cmath>
#include <cstring>

#include "DeterministicNoise.h"
#include "SampleBytes.h"
#include "SoftSymbolStream.h"

namespace virelm::sim {

void IqBlockWriter::Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                         std::uint32_t size) {
    std::memset(dst, 0, size);
    if (s.kind == StreamKind::IqSymbols)
        Symbols(s, block, dst, size);
    else if (s.kind == StreamKind::IqBaseband)
        Baseband(s, block, dst, size);
}

void IqBlockWriter::Symbols(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                            std::uint32_t size) {
    const std::uint32_t symbols = size / 8;
    SoftSymbolStream soft(s, block * symbols);
    const std::uint32_t validBit = s.modulation == Modulation::Qam8 ? 1u : 0u;
    for (std::uint32_t k = 0; k < symbols; ++k) {
        SoftSymbolStream::Soft v = soft.next();
        std::uint32_t i8 = static_cast<std::uint8_t>(v.i), q8 = static_cast<std::uint8_t>(v.q);
        PutWord(dst + 8 * k, (i8 << 24) | ((q8 | validBit) << 16) | 1u);
        PutWord(dst + 8 * k + 4, q8);
    }
}

void IqBlockWriter::Baseband(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                             std::uint32_t size) {
    const std::uint32_t samples = size / 4;
    const std::uint64_t n0 = block * samples;
    const std::uint64_t s0 = n0 / 2; // symbol of the first sample (n0 is even: blocks hold whole words)

    // Window of symbols s0 - 1 .. s0 + 2, slid along; symbol -1 is silence.
    SymbolSource source(s.seed, s.channel, s.modulation, s0 == 0 ? 0 : s0 - 1);
    Point w[4];
    w[0] = s0 == 0 ? Point{0, 0} : source.next().point;
    for (int k = 1; k < 4; ++k)
        w[k] = source.next().point;

    const double sigma = SoftSymbolStream::Sigma(s.modulation, s.snrDb);
    const std::uint64_t noiseKey =
        DeterministicNoise::Key(s.seed, DeterministicNoise::BasebandNoise, s.channel);
    const double cyclesPerSample = s.clockHz > 0 ? s.basebandOffsetHz / (2.0 * s.clockHz) : 0.0;
    long double start = std::fmod(static_cast<long double>(n0) * cyclesPerSample, 1.0L);
    double phase = 2.0 * M_PI * static_cast<double>(start);
    double rc = std::cos(phase), rs = std::sin(phase);
    const double step = 2.0 * M_PI * cyclesPerSample;
    const double dc = std::cos(step), ds = std::sin(step);

    for (std::uint32_t k = 0; k < samples; ++k) {
        std::uint64_t n = n0 + k;
        Point p;
        if ((n & 1) == 0) {
            p = w[1];
        } else {
            p.i = 0.5625 * (w[1].i + w[2].i) - 0.0625 * (w[0].i + w[3].i);
            p.q = 0.5625 * (w[1].q + w[2].q) - 0.0625 * (w[0].q + w[3].q);
            w[0] = w[1];
            w[1] = w[2];
            w[2] = w[3];
            w[3] = source.next().point;
        }
        double re = p.i * rc - p.q * rs;
        double im = p.i * rs + p.q * rc;
        const std::uint64_t bits = DeterministicNoise::At(noiseKey, n);
        re += sigma * DeterministicNoise::Gauss(bits, 0);
        im += sigma * DeterministicNoise::Gauss(bits, 1);
        PutSample16(dst + 4 * k, re * 256.0);
        PutSample16(dst + 4 * k + 2, im * 256.0);
        double nrc = rc * dc - rs * ds;
        rs = rc * ds + rs * dc;
        rc = nrc;
    }
}

} // namespace virelm::sim
