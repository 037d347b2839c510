#include "FftSteps.h"

#include "FftPowerDb.h"
#include "FftSimd.h"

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
    const double step = 2.0 * std::numbers::pi / (N - 1);
    for (std::uint32_t k = 0; k < N; ++k)
        W[k] = static_cast<float>(0.42 - 0.5 * std::cos(step * k) + 0.08 * std::cos(2.0 * step * k));
}

void PowerLaw(std::complex<float>* X, std::uint32_t N, unsigned P) {
    if (P <= 1)
        return;
    float* x = reinterpret_cast<float*>(X);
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
    for (std::size_t k = 0; k < N; ++k) {
        const float a = x[2 * k], b = x[2 * k + 1];
        float re = a, im = b;
        for (unsigned p = 1; p < P; ++p) {
            const float r = re * a - im * b;
            im = re * b + im * a;
            re = r;
        }
        x[2 * k] = re;
        x[2 * k + 1] = im;
    }
}

namespace {

// True when some power lay below the floor (FloorDb written there). The last bins short of
// eight go through the lanes padded with zeros.
FFT_SIMD_CLONES bool MagnitudeDbLoop(const float* __restrict x, float* __restrict db, std::uint32_t n,
                                     float scale2) {
    lanes::TInts anyBelow{};
    std::uint32_t k = 0;
    // Without a scale the power is not multiplied at all (the same bits as by 1).
    if (scale2 == 1.0f) {
        for (; k + 8 <= n; k += 8)
            lanes::MagnitudeDb8(x + 2 * static_cast<std::size_t>(k), 1.0f, db + k, anyBelow);
    } else {
        for (; k + 8 <= n; k += 8)
            lanes::MagnitudeDb8(x + 2 * static_cast<std::size_t>(k), scale2, db + k, anyBelow);
    }
    std::int32_t any = 0;
    for (int j = 0; j < 8; ++j)
        any |= anyBelow[j];
    if (k < n) {
        float tail[16] = {};
        float out[8];
        lanes::TInts tailBelow{};
        std::memcpy(tail, x + 2 * static_cast<std::size_t>(k), 2 * (n - k) * sizeof(float));
        lanes::MagnitudeDb8(tail, scale2, out, tailBelow);
        std::memcpy(db + k, out, (n - k) * sizeof(float));
        for (std::uint32_t j = k; j < n; ++j)
            any |= db[j] == FloorDb;
    }
    return any != 0;
}

} // namespace

void MagnitudeDb(const std::complex<float>* X, float* Db, std::uint32_t N, float Scale) {
    const float* x = reinterpret_cast<const float*>(X);
    if (!MagnitudeDbLoop(x, Db, N, Scale * Scale))
        return;
    // Where the loop wrote the floor, a magnitude that is not 0 shows its own level; in double,
    // where its square cannot underflow.
    for (std::uint32_t k = 0; k < N; ++k) {
        if (Db[k] != FloorDb)
            continue;
        const double magnitude =
            std::hypot(static_cast<double>(x[2 * k]), static_cast<double>(x[2 * k + 1])) *
            static_cast<double>(Scale);
        if (magnitude > 0)
            Db[k] = static_cast<float>(20 * std::log10(magnitude));
    }
}

} // namespace fftsteps
