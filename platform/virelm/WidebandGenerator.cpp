#include "WidebandGenerator.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "DeterministicNoise.h"
#include "SampleBytes.h"

namespace virelm::sim {

void WidebandGenerator::Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                             std::uint32_t size) {
    std::memset(dst, 0, size);
    const std::uint32_t samples = size / 2;
    const std::uint64_t n0 = block * samples;

    struct Line {
        double c, s, dc, ds;
    };
    std::vector<Line> lines;
    for (std::uint32_t ch = 0; ch < s.lineHz.size(); ++ch) {
        double f = s.lineHz[ch];
        if (!(f >= 0))
            continue;
        long double cycles = std::fmod(static_cast<long double>(f) * n0 / kAdcRate, 1.0L);
        double start = 2.0 * M_PI * static_cast<double>(cycles) + 0.7 * ch; // channels' own phases
        double step = 2.0 * M_PI * f / kAdcRate;
        lines.push_back({std::cos(start), std::sin(start), std::cos(step), std::sin(step)});
    }

    const std::uint64_t noiseKey = DeterministicNoise::Key(s.seed, DeterministicNoise::WidebandNoise, 0);
    std::uint64_t bits = DeterministicNoise::At(noiseKey, n0 >> 2);
    for (std::uint32_t k = 0; k < samples; ++k) {
        const std::uint64_t n = n0 + k;
        if ((n & 3) == 0)
            bits = DeterministicNoise::At(noiseKey, n >> 2);
        double v = kNoiseSigma * DeterministicNoise::Gauss(bits, static_cast<unsigned>(n & 3));
        for (Line& l : lines) {
            v += kLineAmplitude * l.c;
            double nc = l.c * l.dc - l.s * l.ds;
            l.s = l.c * l.ds + l.s * l.dc;
            l.c = nc;
        }
        PutSample16(dst + 2 * k, v);
    }
}

} // namespace virelm::sim
