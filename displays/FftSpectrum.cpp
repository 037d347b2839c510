#include "FftSpectrum.h"

#include "FftSimd.h"
#include "FftSteps.h"

#include <algorithm>
#include <cstring>

namespace {

// Full scale of the board's 16-bit samples.
constexpr float SampleScale = 1.0f / 16384.0f;

using TFloats = float __attribute__((vector_size(32)));
using THalfShorts = std::int16_t __attribute__((vector_size(16)));
using TWideInts = std::int32_t __attribute__((vector_size(64)));

// The weights of the eight points k..k+7, each twice (real and imaginary part): points 0-3 into
// First, 4-7 into Second. Each comes from eight weights loaded two before or two after k, so that
// every pair lies in the register's half it is needed in: a permutation within the halves,
// cheaper than one across them. Reads W[k-2] .. W[k+9].
[[gnu::always_inline]] inline void PairWeights(const float* W, TFloats& First, TFloats& Second) noexcept {
    TFloats before, after;
    std::memcpy(&before, W - 2, sizeof before);
    std::memcpy(&after, W + 2, sizeof after);
    First = __builtin_shufflevector(before, before, 2, 2, 3, 3, 4, 4, 5, 5);
    Second = __builtin_shufflevector(after, after, 2, 2, 3, 3, 4, 4, 5, 5);
}

// The points [From, To) that the vector loops of n points take eight at a time, each step
// reading the weights two beyond its points at both ends; the scalar loops take the rest.
struct TVectorPoints {
    explicit TVectorPoints(std::uint32_t n) noexcept
        : From(std::min(n, 8u)), To(n >= 24 ? 8 + (n - 16) / 8 * 8 : From) {}
    std::uint32_t From, To;
};

// Out[2k], Out[2k + 1] := In[2k], In[2k + 1] times W[k] for k < n: complex 16-bit samples to
// weighted floats.
FFT_SIMD_CLONES void Weigh(const std::int16_t* __restrict in, const float* __restrict w, float* __restrict out,
                           std::uint32_t n) {
    const TVectorPoints vector(n);
    const auto scalar = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t k = from; k < to; ++k) {
            out[2 * k] = static_cast<float>(in[2 * k]) * w[k];
            out[2 * k + 1] = static_cast<float>(in[2 * k + 1]) * w[k];
        }
    };
    scalar(0, vector.From);
    for (std::uint32_t k = vector.From; k < vector.To; k += 8) {
        TFloats v[2];
        for (int h = 0; h < 2; ++h) {
            // Eight samples widened to 32 bits (the upper half of the wide vector is unused).
            THalfShorts s;
            std::memcpy(&s, in + 2 * k + 8 * h, sizeof s);
            const TWideInts wide = __builtin_convertvector(
                __builtin_shufflevector(s, s, 0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1), TWideInts);
            v[h] = __builtin_convertvector(__builtin_shufflevector(wide, wide, 0, 1, 2, 3, 4, 5, 6, 7), TFloats);
        }
        TFloats w0, w1;
        PairWeights(w + k, w0, w1);
        v[0] *= w0;
        v[1] *= w1;
        std::memcpy(out + 2 * k, &v[0], sizeof v[0]);
        std::memcpy(out + 2 * k + 8, &v[1], sizeof v[1]);
    }
    scalar(vector.To, n);
}

// X[2k], X[2k + 1] *= W[k] for k < n.
FFT_SIMD_CLONES void WeighInPlace(float* __restrict x, const float* __restrict w, std::uint32_t n) {
    const TVectorPoints vector(n);
    const auto scalar = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t k = from; k < to; ++k) {
            x[2 * k] *= w[k];
            x[2 * k + 1] *= w[k];
        }
    };
    scalar(0, vector.From);
    for (std::uint32_t k = vector.From; k < vector.To; k += 8) {
        TFloats a, b, w0, w1;
        std::memcpy(&a, x + 2 * k, sizeof a);
        std::memcpy(&b, x + 2 * k + 8, sizeof b);
        PairWeights(w + k, w0, w1);
        a *= w0;
        b *= w1;
        std::memcpy(x + 2 * k, &a, sizeof a);
        std::memcpy(x + 2 * k + 8, &b, sizeof b);
    }
    scalar(vector.To, n);
}

} // namespace

TFftSpectrum::TFftSpectrum(std::uint32_t Size, std::uint16_t Usred)
    : FFft(Size), FAverage(Size, Usred), FWindow(Size), FScaledWindow(Size) {
    fftsteps::BlackmanWindow(FWindow.data(), Size);
    // The transform's division by N is folded into the window (the FFT is linear).
    const float perN = 1.0f / static_cast<float>(Size);
    for (std::uint32_t k = 0; k < Size; ++k) {
        FWindow[k] *= perN;
        FScaledWindow[k] = FWindow[k] * SampleScale;
    }
}

const float* TFftSpectrum::AddComplex16(const std::int16_t* IQ, unsigned Harm, float Reference) noexcept {
    const std::uint32_t n = Size();
    FFft.SwapArrays(); // the last spectrum's array, still in the cache, takes the new input
    float* in = reinterpret_cast<float*>(FFft.In());
    Harm = std::clamp(Harm, 1u, MaxHarm);
    if (Harm == 1) {
        Weigh(IQ, FScaledWindow.data(), in, n);
    } else {
        for (std::uint32_t j = 0; j < 2 * n; ++j)
            in[j] = static_cast<float>(IQ[j]) * SampleScale;
        fftsteps::PowerLaw(FFft.In(), n, Harm);
        WeighInPlace(in, FWindow.data(), n);
    }
    return Finish(Reference);
}

const float* TFftSpectrum::AddReal16(const std::int16_t* Samples, float Reference) noexcept {
    const std::uint32_t n = Size();
    FFft.SwapArrays();
    float* in = reinterpret_cast<float*>(FFft.In());
    const float* w = FScaledWindow.data();
    for (std::size_t k = 0; k < n; ++k) {
        in[2 * k] = static_cast<float>(Samples[k]) * w[k];
        in[2 * k + 1] = 0.0f;
    }
    return Finish(Reference);
}

const float* TFftSpectrum::Finish(float Reference) noexcept {
    FFft.ExecuteUnscaled();
    float* out = reinterpret_cast<float*>(FFft.Out());
    FAverage.AddMagnitudes(FFft.Out(), out, Reference);
    return out;
}
