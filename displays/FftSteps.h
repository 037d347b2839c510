// The steps of a display spectrum, each a plain function over arrays (no state, no allocation).
#pragma once

#include <complex>
#include <cstdint>

namespace fftsteps {

// Floor of a bin's magnitude: a magnitude below it (exactly 0 included) counts as this value,
// 20 log10(1e-15) = -300 dB.
constexpr float MagnitudeFloor = 1e-15f;
constexpr float FloorDb = -300.0f;

// Standard symmetric Blackman window of length N into W[0..N-1]:
// w[k] = 0.42 - 0.5 cos(2 pi k / (N-1)) + 0.08 cos(4 pi k / (N-1)); N = 1 gives w[0] = 1.
void BlackmanWindow(float* W, std::uint32_t N);

// X[k] := X[k]^P for k < N. P = 1 leaves X; P = 2, 4, 8 square 1, 2 or 3 times; any other P
// multiplies by the original samples P - 1 times. P = 0 counts as 1.
void PowerLaw(std::complex<float>* X, std::uint32_t N, unsigned P);

// Db[k] := 20 log10(max(|X[k]| * Scale, MagnitudeFloor)) for k < N, through a fast logarithm
// (error below 0.001 dB). Scale > 0.
void MagnitudeDb(const std::complex<float>* X, float* Db, std::uint32_t N, float Scale = 1.0f);

// 10 log10(Power) for Power > 0 by the same fast logarithm; Power below MagnitudeFloor^2 gives
// FloorDb.
float PowerDb(float Power) noexcept;

} // namespace fftsteps
