// Forward complex FFT of one size over FFTW (single precision), with its own work arrays from
// the page allocator and its plans from a planner.
#pragma once

#include <complex>
#include <cstdint>
#include <utility>

#include "FftPages.h"
#include "FftPlanner.h"

class TFftForward {
  public:
    // Size: a power of two from 2 to 65536 (std::invalid_argument otherwise). Plans nothing: the
    // planner's plans of that size are taken, so a transform may be built on any thread at once.
    // std::bad_alloc or std::runtime_error when there is no memory. Both arrays start zeroed.
    explicit TFftForward(std::uint32_t Size, TFftPlanner& Planner = TFftPlanner::Process());
    TFftForward(const TFftForward&) = delete;
    TFftForward& operator=(const TFftForward&) = delete;

    std::uint32_t Size() const noexcept { return FSize; }
    // Input and output arrays of Size() points (SIMD aligned); the output is not the input. Between
    // runs a caller may keep its own values in the output: the next run overwrites it.
    std::complex<float>* In() noexcept { return FIn.Data(); }
    const std::complex<float>* Out() const noexcept { return FOut.Data(); }
    std::complex<float>* Out() noexcept { return FOut.Data(); }

    // Out := the forward DFT of In divided by Size(): Out[k] = 1/N sum x[n] e^(-j 2 pi k n / N).
    // In is kept. The first run asks the planner for the measured plan; each run takes the best
    // plan ready then (the estimate plan until the measured one is made). Never waits.
    void Execute() noexcept;
    // Out := the forward DFT of In without the division (a caller that folds 1/N into its own
    // scaling).
    void ExecuteUnscaled() noexcept;
    // Exchanges the two arrays (alike in size and alignment, so the plans run on either way
    // round): the last output becomes the input, to be written over while its lines are still in
    // the cache, and the last input becomes the output.
    void SwapArrays() noexcept { std::swap(FIn, FOut); }
    // The last run took the measured plan.
    bool RanMeasured() const noexcept { return FRanMeasured; }

  private:
    std::uint32_t FSize;
    TPageArray<std::complex<float>> FIn;
    TPageArray<std::complex<float>> FOut;
    TFftPlanner::THandle FPlans;
    bool FRequested = false;
    bool FRanMeasured = false;
};
