// Forward complex FFT of one size over FFTW (single precision), with its own work arrays from
// the page allocator.
#pragma once

#include <complex>
#include <cstdint>

#include "FftPages.h"

class TFftForward {
  public:
    // Size: a power of two from 2 to 65536 (std::invalid_argument otherwise). Plans the
    // transform (below a millisecond); std::bad_alloc or std::runtime_error when there is no
    // memory. Both arrays start zeroed. Plans are made and freed under one process-wide lock, so
    // transforms may be built on any thread.
    explicit TFftForward(std::uint32_t Size);
    ~TFftForward();
    TFftForward(const TFftForward&) = delete;
    TFftForward& operator=(const TFftForward&) = delete;

    std::uint32_t Size() const noexcept { return FSize; }
    // Input and output arrays of Size() points (SIMD aligned); the output is not the input.
    std::complex<float>* In() noexcept { return FIn.Data(); }
    const std::complex<float>* Out() const noexcept { return FOut.Data(); }

    // Out := the forward DFT of In divided by Size(): Out[k] = 1/N sum x[n] e^(-j 2 pi k n / N).
    // In is kept.
    void Execute() noexcept;
    // Out := the forward DFT of In without the division (a caller that folds 1/N into its own
    // scaling).
    void ExecuteUnscaled() noexcept;

  private:
    std::uint32_t FSize;
    TPageArray<std::complex<float>> FIn;
    TPageArray<std::complex<float>> FOut;
    void* FPlan = nullptr; // fftwf_plan
};
