/*
 * Fills one block of the wideband ADC stream with 16-bit real samples. The block number times the
 * samples per block gives the first absolute sample index, so consecutive blocks join into one
 * continuous stream. Each input signal's shaped envelope is rendered for that span, scaled to its
 * Es/N0, moved to its ADC frequency, and added into sum. Gaussian noise indexed by absolute sample
 * number is then added before each value is stored.
 */
#include "WidebandGenerator.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "Constellation.h"
#include "DeterministicNoise.h"
#include "IqBlockWriter.h"
#include "SampleBytes.h"
#include "ShapedSignal.h"

namespace virelm::sim {

void WidebandGenerator::Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                             std::uint32_t size) {
    // An odd trailing byte is not a whole sample and stays zero.
    std::memset(dst, 0, size);
    const std::uint32_t samples = size / 2;
    if (samples == 0)
        return;
    const std::uint64_t n0 = block * samples;
    // long double keeps the start time exact for large sample indices.
    const long double t0 = static_cast<long double>(n0) / kAdcRate;
    const double dt = 1.0 / kAdcRate;
    const double snr = std::pow(10.0, s.snrDb / 10.0);

    std::vector<double> sum(samples, 0.0);
    std::vector<std::complex<double>> env(samples);
    for (std::uint32_t j = 0; j < s.signalCount; ++j) {
        const InputSignal& sig = s.inputs[j];
        ShapedSignal::Render(sig, s.seed, ShapedSignal::Shape::RootRaisedCosine, t0, dt, samples, env.data());
        // Power Es/N0 * rate * N0, N0 = 2 sigma^2 / Fs (real noise over half the ADC rate); the
        // passband sample is sqrt(2) Re{gain * envelope * e^(j w t)}.
        const double energy = Constellation::Of(sig.modulation).meanEnergy();
        const double power = snr * sig.clockHz * 2 * kNoiseSigma * kNoiseSigma / kAdcRate;
        // The sqrt(2) of the passband form shows as the 2 inside the root, and the division
        // removes the constellation's mean energy.
        const double gain = std::sqrt(2 * power / energy);
        const std::complex<double> leak =
            IqBlockWriter::kCarrierLeak * std::sqrt(energy) * std::polar(1.0, 0.7 * sig.channel);
        // Only the fractional cycles at t0 matter, taken in long double before narrowing so the
        // phase stays accurate deep into the stream.
        const long double cycles = std::fmod(static_cast<long double>(sig.adcHz) * t0, 1.0L);
        ShapedSignal::Modulate(
            env.data(), leak, gain, 2 * M_PI * static_cast<double>(cycles) + 0.7 * sig.channel,
            2 * M_PI * sig.adcHz * dt, samples, [&](std::uint32_t k, double re, double) { sum[k] += re; });
    }

    const std::uint64_t noiseKey = DeterministicNoise::Key(s.seed, DeterministicNoise::WidebandNoise, 0);
    // Four samples share one noise word, with Gauss picking part n & 3. This first fetch covers a
    // block that starts mid-word: with n0 = 6, word 1 serves samples 6 and 7, and n = 8 fetches
    // word 2.
    std::uint64_t bits = DeterministicNoise::At(noiseKey, n0 >> 2);
    for (std::uint32_t k = 0; k < samples; ++k) {
        const std::uint64_t n = n0 + k;
        if ((n & 3) == 0)
            bits = DeterministicNoise::At(noiseKey, n >> 2);
        const double v = sum[k] + kNoiseSigma * DeterministicNoise::Gauss(bits, static_cast<unsigned>(n & 3));
        PutSample16(dst + 2 * k, v);
    }
}

} // namespace virelm::sim
