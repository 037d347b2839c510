/*
 * Prepares the bins of a display spectrum with plain array functions that keep no state: a
 * symmetric Blackman window, raising complex bins to an integer power, and conversion of complex
 * bins to decibels. MagnitudeDb runs a chunked fast logarithm from FftSimd. FloorFix rewrites only
 * the bins whose scaled power lies below twice MagnitudeFloor squared and keeps every other Db, so
 * it can run over an array that MagnitudeDb has already filled.
 */
#include "FftSteps.h"

#include "FftPowerDb.h"
#include "FftSimd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace fftsteps {

void BlackmanWindow(float* W, std::uint32_t N) {
    if (N == 0)
        return;
    if (N == 1) {
        W[0] = 1.0f;
        return;
    }
    // The first half from the formula, mirrored: the window is symmetric to the last bit.
    const double step = 2.0 * std::numbers::pi / (N - 1);
    // Only up to the middle index is computed. N = 5 gives k = 0..2, and k = 2 is written onto
    // itself. N = 4 gives k = 0..1, which fills 0, 3, 1, 2.
    for (std::uint32_t k = 0; k <= (N - 1) / 2; ++k) {
        W[k] = static_cast<float>(0.42 - 0.5 * std::cos(step * k) + 0.08 * std::cos(2.0 * step * k));
        W[N - 1 - k] = W[k];
    }
}

void PowerLaw(std::complex<float>* X, std::uint32_t N, unsigned P) {
    if (P <= 1)
        return;
    float* x = reinterpret_cast<float*>(X);
    // Powers of two are done by repeated squaring: P = 8 squares at p = 8, 4, 2, which is three
    // passes instead of seven products.
    if (P == 2 || P == 4 || P == 8) {
        for (unsigned p = P; p > 1; p /= 2) {
            for (std::size_t k = 0; k < N; ++k) {
                const float re = x[2 * k], im = x[2 * k + 1];
                x[2 * k] = re * re - im * im;
                x[2 * k + 1] = 2.0f * re * im;
            }
        }
        return;
    }
    // Any other P multiplies a running product by the bin's original value P - 1 times. For
    // example, P = 3 takes two products per bin.
    for (std::size_t k = 0; k < N; ++k) {
        const float a = x[2 * k], b = x[2 * k + 1];
        float re = a, im = b;
        for (unsigned p = 1; p < P; ++p) {
            // The real part goes into a temporary because the imaginary part still needs the old
            // re.
            const float r = re * a - im * b;
            im = re * b + im * a;
            re = r;
        }
        x[2 * k] = re;
        x[2 * k + 1] = im;
    }
}

namespace {

template <bool Scaled>
[[gnu::always_inline]] inline void MagnitudeDbChunks(const float* x, float* db, std::uint32_t n, float scale) {
    // The interleaved float pairs are walked one Chunk at a time, so x advances by 2 k. The last
    // chunk is cut to n - k, e.g. n = 10 with Chunk 8 gives chunks of 8 and 2.
    for (std::uint32_t k = 0; k < n; k += lanes::Chunk)
        lanes::ChunkDb<Scaled>(x + 2 * static_cast<std::size_t>(k), db + k, std::min(lanes::Chunk, n - k), scale);
}

// The template choice is made once per call rather than once per bin.
FFT_SIMD_CLONES void MagnitudeDbLoop(const float* x, float* db, std::uint32_t n, float scale) {
    // Without a scale the power is not multiplied at all.
    if (scale == 1.0f)
        MagnitudeDbChunks<false>(x, db, n, scale);
    else
        MagnitudeDbChunks<true>(x, db, n, scale);
}

} // namespace

void MagnitudeDb(const std::complex<float>* X, float* Db, std::uint32_t N, float Scale) {
    MagnitudeDbLoop(reinterpret_cast<const float*>(X), Db, N, Scale);
}

void FloorFix(const float* X, float* Db, std::uint32_t N, float Scale) {
    // This is 2e-30 in double. Powers are compared after multiplying by Scale squared, and the
    // arithmetic is in double so that squares of tiny floats do not flush to zero.
    constexpr double Below = 2.0 * static_cast<double>(MagnitudeFloor) * static_cast<double>(MagnitudeFloor);
    const double scale = Scale;
    for (std::uint32_t k = 0; k < N; ++k) {
        const double re = X[2 * k], im = X[2 * k + 1];
        // Bins at or above the limit keep the value MagnitudeDb gave them.
        if ((re * re + im * im) * scale * scale >= Below)
            continue;
        // hypot takes the magnitude without squaring. A magnitude of exactly 0 gives FloorDb
        // instead of log10(0).
        const double magnitude = std::hypot(re, im) * scale;
        Db[k] = magnitude > 0 ? static_cast<float>(20 * std::log10(magnitude)) : FloorDb;
    }
}

} // namespace fftsteps
