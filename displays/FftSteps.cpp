#include "FftSteps.h"

#include "FftSimd.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace fftsteps {

namespace {

constexpr float FloorPower = MagnitudeFloor * MagnitudeFloor; // 1e-30, a normal float

inline std::int32_t Bits(float v) noexcept {
    std::int32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
inline float FromBits(std::int32_t b) noexcept {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// 10 log10(p) for p >= 0, p below FloorPower taken as FloorPower. p = m 2^e with m in
// [sqrt(1/2), sqrt(2)); log2(m) = f q(f), f = m - 1, q the Chebyshev fit of degree 5 to
// log2(1 + f) / f on that range (error below 5e-6, 1.3e-5 dB). Integer arithmetic on the bits
// (a non-negative float orders as its bits do), no branch and no division, so that loops over
// arrays vectorise.
inline float FastPowerDb(float p) noexcept {
    constexpr std::int32_t SqrtHalf = 0x3F3504F3; // bits of sqrt(1/2)
    const std::int32_t floor = Bits(FloorPower);
    std::int32_t bits = Bits(p);
    bits = (bits < floor ? floor : bits) - SqrtHalf;
    const float e = static_cast<float>(bits >> 23);
    const float f = FromBits((bits & 0x007FFFFF) + SqrtHalf) - 1.0f;
    const float q =
        1.4427004400134964f +
        f * (-0.7211957523938749f +
             f * (0.4799255734707133f +
                  f * (-0.366925770957202f + f * (0.31689818715724677f + f * -0.2022892637319601f))));
    constexpr float DbPerOctave = static_cast<float>(10.0 * std::numbers::ln2 / std::numbers::ln10);
    return (e + f * q) * DbPerOctave;
}

} // namespace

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

// True when some power lay below the floor (FloorDb written there).
FFT_SIMD_CLONES bool MagnitudeDbLoop(const float* __restrict x, float* __restrict db, std::uint32_t n,
                                     float scale2) {
    const std::int32_t floor = Bits(FloorPower);
    std::int32_t anyBelow = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const float re = x[2 * k], im = x[2 * k + 1];
        const float p = (re * re + im * im) * scale2;
        // The floor's exact value where it applied, chosen by a mask, not a branch.
        const std::int32_t below = -static_cast<std::int32_t>(Bits(p) < floor);
        anyBelow |= below;
        db[k] = FromBits((Bits(FastPowerDb(p)) & ~below) | (Bits(FloorDb) & below));
    }
    return anyBelow != 0;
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
