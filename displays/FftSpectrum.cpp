#include "FftSpectrum.h"

#include "FftSimd.h"
#include "FftSteps.h"

#include <algorithm>

namespace {

// Full scale of the board's 16-bit samples.
constexpr float SampleScale = 1.0f / 16384.0f;

// Out[j] := In[j] * W[j] for j < n (16-bit samples to weighted floats).
FFT_SIMD_CLONES void Weigh(const std::int16_t* __restrict in, const float* __restrict w,
                           float* __restrict out, std::uint32_t n) {
    for (std::uint32_t j = 0; j < n; ++j)
        out[j] = static_cast<float>(in[j]) * w[j];
}

// X[j] *= W[j] for j < n.
FFT_SIMD_CLONES void WeighInPlace(float* __restrict x, const float* __restrict w, std::uint32_t n) {
    for (std::uint32_t j = 0; j < n; ++j)
        x[j] *= w[j];
}

} // namespace

TFftSpectrum::TFftSpectrum(std::uint32_t Size, std::uint16_t Usred)
    : FFft(Size), FAverage(Size, Usred), FWindow(2 * static_cast<std::size_t>(Size)),
      FScaledWindow(2 * static_cast<std::size_t>(Size)), FOut(Size, 0.0f) {
    std::vector<float> w(Size);
    fftsteps::BlackmanWindow(w.data(), Size);
    // The transform's division by N is folded into the window (the FFT is linear); each weight
    // stands twice, for the real and the imaginary part.
    const float perN = 1.0f / static_cast<float>(Size);
    for (std::uint32_t k = 0; k < Size; ++k) {
        FWindow[2 * k] = FWindow[2 * k + 1] = w[k] * perN;
        FScaledWindow[2 * k] = FScaledWindow[2 * k + 1] = w[k] * perN * SampleScale;
    }
}

const float* TFftSpectrum::AddComplex16(const std::int16_t* IQ, unsigned Harm, float Reference) noexcept {
    const std::uint32_t n = Size();
    float* in = reinterpret_cast<float*>(FFft.In());
    Harm = std::clamp(Harm, 1u, MaxHarm);
    if (Harm == 1) {
        Weigh(IQ, FScaledWindow.data(), in, 2 * n);
    } else {
        for (std::uint32_t j = 0; j < 2 * n; ++j)
            in[j] = static_cast<float>(IQ[j]) * SampleScale;
        fftsteps::PowerLaw(FFft.In(), n, Harm);
        WeighInPlace(in, FWindow.data(), 2 * n);
    }
    return Finish(Reference);
}

const float* TFftSpectrum::AddReal16(const std::int16_t* Samples, float Reference) noexcept {
    const std::uint32_t n = Size();
    float* in = reinterpret_cast<float*>(FFft.In());
    const float* w = FScaledWindow.data();
    for (std::size_t k = 0; k < n; ++k) {
        in[2 * k] = static_cast<float>(Samples[k]) * w[2 * k];
        in[2 * k + 1] = 0.0f;
    }
    return Finish(Reference);
}

const float* TFftSpectrum::Finish(float Reference) noexcept {
    FFft.ExecuteUnscaled();
    FAverage.AddMagnitudes(FFft.Out(), FOut.data(), Reference);
    return FOut.data();
}
