// The chain's magnitude in dB, eight bins at a time, in GCC vector extensions: one source for
// every processor the element loops are built for (FftSimd.h), element by element the same
// arithmetic, so every build gives the same bits. Used by the FFT steps only; no vector passes
// a function's boundary by value (its ABI differs between the builds).
#pragma once

#include <cstdint>
#include <cstring>
#include <numbers>

#include "FftSteps.h"

namespace fftsteps::lanes {

using TFloats = float __attribute__((vector_size(32)));
using TInts = std::int32_t __attribute__((vector_size(32)));

// Db[0..7] := 10 log10(p) of p = (re^2 + im^2) * Scale2 of the eight complex values at X (16
// floats, real and imaginary interleaved); FloorDb where p lies below MagnitudeFloor^2 (a normal
// float), and there AnyBelow's lane turns -1 (lanes in the order 0 1 4 5 2 3 6 7).
// p = m 2^e with m in [sqrt(1/2), sqrt(2)); log2(m) = f q(f), f = m - 1, q the Chebyshev fit of
// degree 5 to log2(1 + f) / f on that range (error below 5e-6, 1.3e-5 dB), its coefficients
// taken times the dB of an octave and evaluated in pairs (Estrin), so that the chain of dependent
// steps stays short. Integer arithmetic on the bits (a non-negative float orders as its bits do),
// no branch and no division.
[[gnu::always_inline]] inline void MagnitudeDb8(const float* X, float Scale2, float* Db, TInts& AnyBelow) noexcept {
    constexpr float FloorPower = MagnitudeFloor * MagnitudeFloor;
    constexpr std::int32_t SqrtHalf = 0x3F3504F3; // bits of sqrt(1/2)
    constexpr double DbPerOctave = 10.0 * std::numbers::ln2 / std::numbers::ln10;
    constexpr float C0 = static_cast<float>(1.4427004400134964 * DbPerOctave);
    constexpr float C1 = static_cast<float>(-0.7211957523938749 * DbPerOctave);
    constexpr float C2 = static_cast<float>(0.4799255734707133 * DbPerOctave);
    constexpr float C3 = static_cast<float>(-0.366925770957202 * DbPerOctave);
    constexpr float C4 = static_cast<float>(0.31689818715724677 * DbPerOctave);
    constexpr float C5 = static_cast<float>(-0.2022892637319601 * DbPerOctave);
    TFloats a, b;
    std::memcpy(&a, X, sizeof a);
    std::memcpy(&b, X + 8, sizeof b);
    a *= a;
    b *= b;
    // The pairs are added without crossing the register's halves.
    const TFloats p = (__builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14) +
                       __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15)) *
                      Scale2;
    std::int32_t floorBits;
    std::memcpy(&floorBits, &FloorPower, sizeof floorBits);
    const TInts floor = TInts{} + floorBits;
    TInts bits = reinterpret_cast<TInts>(p);
    const TInts below = bits < floor;
    AnyBelow |= below;
    bits = (bits > floor ? bits : floor) - SqrtHalf;
    const TFloats e = __builtin_convertvector(bits >> 23, TFloats) * static_cast<float>(DbPerOctave);
    const TFloats f = reinterpret_cast<TFloats>((bits & 0x007FFFFF) + SqrtHalf) - 1.0f;
    const TFloats f2 = f * f;
    const TFloats q = (C0 + f * C1) + f2 * ((C2 + f * C3) + f2 * (C4 + f * C5));
    const TFloats db = below ? TFloats{} + FloorDb : e + f * q;
    const TFloats inOrder = __builtin_shufflevector(db, db, 0, 1, 4, 5, 2, 3, 6, 7);
    std::memcpy(Db, &inOrder, sizeof inOrder);
}

} // namespace fftsteps::lanes
