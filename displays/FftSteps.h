// The steps of a display spectrum, each a plain function over arrays (no state, no allocation).
#pragma once

#include <complex>
#include <cstdint>

namespace fftsteps {

// A bin's magnitude of exactly 0 counts as MagnitudeFloor: 20 log10(1e-15) = -300 dB.
constexpr float MagnitudeFloor = 1e-15f;
constexpr float FloorDb = -300.0f;

// Standard symmetric Blackman window of length N into W[0..N-1]:
// w[k] = 0.42 - 0.5 cos(2 pi k / (N-1)) + 0.08 cos(4 pi k / (N-1)); N = 1 gives w[0] = 1.
void BlackmanWindow(float* W, std::uint32_t N);

// X[k] := X[k]^P for k < N. P = 1 leaves X; P = 2, 4, 8 square 1, 2 or 3 times; any other P
// multiplies by the original samples P - 1 times. P = 0 counts as 1.
void PowerLaw(std::complex<float>* X, std::uint32_t N, unsigned P);

// Db[k] := 20 log10(|X[k]| * Scale) for k < N, FloorDb where that magnitude is exactly 0. From
// MagnitudeFloor on through a fast logarithm (within 5e-5 dB: two steps of a float at -300 dB,
// half a step at 0 dB); below it exactly. Scale > 0.
void MagnitudeDb(const std::complex<float>* X, float* Db, std::uint32_t N, float Scale = 1.0f);

// The exact path of MagnitudeDb for N complex values X (N pairs of floats): Db[k] := 20
// log10(|X[k]| * Scale) in double wherever the power lies below twice MagnitudeFloor^2 (a float's
// square may underflow there), FloorDb where the magnitude is exactly 0; other Db kept.
void FloorFix(const float* X, float* Db, std::uint32_t N, float Scale);

} // namespace fftsteps
