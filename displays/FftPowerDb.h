// The chain's power in dB, sixteen bins at a time, in GCC vector extensions: one source for every
// processor the element loops are built for (FftSimd.h). Used by the FFT steps only; no vector
// passes a function's boundary by value (its ABI differs between the builds).
#pragma once

#include <cstdint>
#include <cstring>
#include <numbers>

#include "FftSteps.h"

namespace fftsteps::lanes {

using TFloats = float __attribute__((vector_size(32)));
using TInts = std::int32_t __attribute__((vector_size(32)));

// Bins per chunk of the element loops: the chunk's dB values stay in registers and the first-level
// cache between the logarithm and what follows it.
constexpr std::uint32_t Chunk = 64;

// Out := Table[Index & 7] in each lane (one permutation on AVX2).
[[gnu::always_inline]] inline void Lookup8(const TFloats& Table, const TInts& Index, TFloats& Out) noexcept {
#if defined(__clang__)
    for (int j = 0; j < 8; ++j)
        Out[j] = Table[Index[j] & 7];
#else
    Out = __builtin_shuffle(Table, Index); // lanes of Index taken modulo 8
#endif
}

// Db[0..15] := 10 log10(p) of p = (re^2 + im^2) * Scale2 of the sixteen complex values at X (32
// floats, real and imaginary interleaved), where p is a normal float of at least
// MagnitudeFloor^2; other lanes get no meaningful value. Low keeps the lowest bits of p seen in
// each lane (a non-negative float orders as its bits do), to tell whether some p lay below.
// p = 2^e m, m in [1, 2) falls in one of eight intervals [1 + i/8, 1 + (i+1)/8); with r the float
// nearest 2^-(i/8 + K), log2 p = (8e + i) / 8 + K + log2(1 + f), f = m r - 1: 8e + i is the
// power's bits shifted by 20, and K = 0.1088 centres f in every interval (|f| < 0.073), so that
// one cubic in f, fitted minimax, gives K + log2(1 + f) (error below 3.8e-6 dB; r's rounding adds
// at most 1.5e-7 dB). The two halves of sixteen bins run step by step side by side, so that the
// processor has independent work while a step waits for the one before. Integer arithmetic on
// the bits, one table of eight, no branch, no division.
template <bool Scaled>
[[gnu::always_inline]] inline void PowerDb16(const float* X, float Scale2, float* Db, TInts& Low) noexcept {
    constexpr double DbPerOctave = 10.0 * std::numbers::ln2 / std::numbers::ln10;
    // r of the eight intervals, and the cubic's coefficients in dB.
    constexpr TFloats Reduce = {0.9273607134819031f, 0.850393533706665f,  0.7798143029212952f,
                                0.7150928378105164f, 0.6557430624961853f, 0.6013190150260925f,
                                0.5514119863510132f, 0.5056470036506653f};
    constexpr float A0 = 0.3275168836116791f, A1 = 4.34293270111084f, A2 = -2.177220344543457f,
                    A3 = 1.4545543193817139f;
    constexpr std::int32_t Mantissa = 0x007FFFFF, One = 0x3F800000;
    TFloats p[2];
    for (int h = 0; h < 2; ++h) {
        TFloats a, b;
        std::memcpy(&a, X + 16 * h, sizeof a);
        std::memcpy(&b, X + 16 * h + 8, sizeof b);
        // Real and imaginary parts without crossing the register's halves: lanes 0 1 4 5 2 3 6 7.
        const TFloats re = __builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14);
        const TFloats im = __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15);
        p[h] = re * re + im * im;
        if constexpr (Scaled)
            p[h] *= Scale2;
    }
    TInts bits[2];
    for (int h = 0; h < 2; ++h)
        bits[h] = reinterpret_cast<TInts>(p[h]);
    const TInts low = bits[0] < bits[1] ? bits[0] : bits[1];
    Low = low < Low ? low : Low;
    TFloats db[2];
    for (int h = 0; h < 2; ++h) {
        const TInts eighths = bits[h] >> 20; // 8 (e + 127) + i
        const TFloats m = reinterpret_cast<TFloats>((bits[h] & Mantissa) | One);
        TFloats r;
        Lookup8(Reduce, eighths, r);
        const TFloats f = m * r - 1.0f;
        const TFloats poly = A0 + f * (A1 + f * (A2 + f * A3));
        const TFloats e8 = __builtin_convertvector(eighths - 8 * 127, TFloats);
        db[h] = e8 * static_cast<float>(DbPerOctave / 8) + poly;
    }
    for (int h = 0; h < 2; ++h) {
        const TFloats inOrder = __builtin_shufflevector(db[h], db[h], 0, 1, 4, 5, 2, 3, 6, 7);
        std::memcpy(Db + 8 * h, &inOrder, sizeof inOrder);
    }
}

// Db[0..N-1] := 20 log10(|X[k]| Scale) for one chunk (N <= Chunk) of complex values X (N pairs
// of floats); FloorDb where a magnitude is exactly 0, magnitudes below MagnitudeFloor exactly
// (FloorFix).
template <bool Scaled>
[[gnu::always_inline]] inline void ChunkDb(const float* X, float* Db, std::uint32_t N, float Scale) noexcept {
    constexpr float FloorPower = MagnitudeFloor * MagnitudeFloor;
    std::int32_t floorBits;
    std::memcpy(&floorBits, &FloorPower, sizeof floorBits);
    const float scale2 = Scale * Scale;
    TInts low = TInts{} + INT32_MAX;
    if (N == Chunk) {
        for (std::uint32_t k = 0; k < Chunk; k += 16)
            PowerDb16<Scaled>(X + 2 * k, scale2, Db + k, low);
    } else {
        // The last chunk short of a whole one: through a copy padded with zeros.
        float x[2 * Chunk] = {};
        float db[Chunk];
        std::memcpy(x, X, 2 * N * sizeof(float));
        for (std::uint32_t k = 0; k < N; k += 16)
            PowerDb16<Scaled>(x + 2 * k, scale2, db + k, low);
        std::memcpy(Db, db, N * sizeof(float));
    }
    // Lanes of all ones where some p lay below the floor, tested as four 64-bit words.
    const TInts below = low < floorBits;
    std::uint64_t words[4];
    std::memcpy(words, &below, sizeof words);
    if ((words[0] | words[1] | words[2] | words[3]) != 0)
        FloorFix(X, Db, N, Scale);
}

} // namespace fftsteps::lanes
