/*
 * Writes blocks of the IQ capture stream for a given block number. Fill zeroes the buffer and
 * handles only the symbol and baseband kinds. Symbols packs each channel's soft decision into two
 * words. Baseband renders every input signal near the channel as shaped pulses, scales each by its
 * rate and constellation energy, rotates it by its offset from the oscillator, adds a carrier
 * leak, sums them and adds Gaussian noise keyed by sample index before writing 16-bit samples.
 */
#include "IqBlockWriter.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "DeterministicNoise.h"
#include "SampleBytes.h"
#include "ShapedSignal.h"
#include "SoftSymbolStream.h"

namespace virelm::sim {

void IqBlockWriter::Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                         std::uint32_t size) {
    std::memset(dst, 0, size);
    // Any other kind leaves the zeroed block.
    if (s.kind == StreamKind::IqSymbols)
        Symbols(s, block, dst, size);
    else if (s.kind == StreamKind::IqBaseband)
        Baseband(s, block, dst, size);
}

void IqBlockWriter::Symbols(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                            std::uint32_t size) {
    const std::uint32_t symbols = size / 8;
    SoftSymbolStream soft(s, block * symbols);
    // For 8QAM, bit 16 of word A is forced on whatever Q's low bit is.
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
    // With no samples, or a clock that is zero, negative or NaN, the block stays zero.
    if (samples == 0 || !(s.clockHz > 0))
        return;
    const double sampleRate = 2.0 * s.clockHz;
    const std::uint64_t n0 = block * samples;
    // The start time is computed in long double so that large sample indices keep their precision.
    const long double t0 = static_cast<long double>(n0) / sampleRate;
    const double dt = 1.0 / sampleRate;

    // Levels: after the matched filter the channel's own signal passes through its constellation
    // points; every signal has the same symbol energy to noise density (its power grows with its
    // rate); the white noise is that of the soft symbols at the own signal's rate.
    const bool own = s.ownSignal >= 0;
    const InputSignal* ownSig = own ? &s.inputs[static_cast<std::size_t>(s.ownSignal)] : nullptr;
    const Modulation ownModulation = own ? ownSig->modulation : s.modulation;
    const double ownEnergy = Constellation::Of(ownModulation).meanEnergy();
    const double ownRate = own ? ownSig->clockHz : s.clockHz;
    // The noise is set for the channel's own rate and scaled by the square root of the channel
    // clock over that rate.
    const double sigma = SoftSymbolStream::Sigma(ownModulation, s.snrDb) * std::sqrt(s.clockHz / ownRate);

    std::vector<std::complex<double>> sum(samples, 0.0), env(samples);
    for (std::uint32_t j = 0; j < s.signalCount; ++j) {
        const InputSignal& sig = s.inputs[j];
        // Offset in this baseband; what the carrier loop tracks moves every signal alike.
        const double delta = std::remainder(sig.adcHz - s.oscillatorHz, kAdcRate) - s.trackedHz;
        const double halfWidth = sig.clockHz * (1 + ShapedSignal::kRollOff) / 2;
        // Signals whose offset lies beyond the channel clock plus half their occupied width, or
        // whose rate is more than eight times the channel clock, are left out.
        if (std::fabs(delta) >= s.clockHz + halfWidth || sig.clockHz > 8 * s.clockHz)
            continue; // outside the channel's band (or far wider than it)
        ShapedSignal::Render(sig, s.seed, ShapedSignal::Shape::RaisedCosine, t0, dt, samples, env.data());
        const double energy = Constellation::Of(sig.modulation).meanEnergy();
        // Equal symbol energy makes power grow with rate, normalised to the own constellation: for
        // example, a same-modulation neighbour at twice the own rate gets gain sqrt(2).
        const double gain = std::sqrt(ownEnergy * sig.clockHz / (ownRate * energy));
        // The leak's phase, 0.7 rad times the channel number, is fixed per channel.
        const std::complex<double> leak =
            kCarrierLeak * std::sqrt(energy) * std::polar(1.0, 0.7 * sig.channel);
        // Only the fractional cycles at t0 are kept, so the start phase stays small and exact at
        // large times.
        const long double cycles = std::fmod(static_cast<long double>(delta) * t0, 1.0L);
        ShapedSignal::Modulate(
            env.data(), leak, gain, 2 * M_PI * static_cast<double>(cycles), 2 * M_PI * delta * dt, samples,
            [&](std::uint32_t k, double re, double im) { sum[k] += std::complex<double>(re, im); });
    }

    const std::uint64_t noiseKey =
        DeterministicNoise::Key(s.seed, DeterministicNoise::BasebandNoise, s.channel);
    for (std::uint32_t k = 0; k < samples; ++k) {
        // One 64-bit draw per sample, indexed by absolute sample number, supplies the real and
        // imaginary noise from lanes 0 and 1.
        const std::uint64_t bits = DeterministicNoise::At(noiseKey, n0 + k);
        const double re = sum[k].real() + sigma * DeterministicNoise::Gauss(bits, 0);
        const double im = sum[k].imag() + sigma * DeterministicNoise::Gauss(bits, 1);
        PutSample16(dst + 4 * k, re * kBasebandScale);
        PutSample16(dst + 4 * k + 2, im * kBasebandScale);
    }
}

} // namespace virelm::sim
