/*
 * Runs a forward complex FFT of one fixed size between two aligned arrays, using plans taken from
 * a planner, and scales by 1/N when asked.
 */
#include "FftForward.h"

#include <fftw3.h>

#include <algorithm>

TFftForward::TFftForward(std::uint32_t Size, TFftPlanner& Planner)
    : FSize(Size), FPlans(Planner.Handle(Size)) {
    FIn = TPageArray<std::complex<float>>(Size);
    FOut = TPageArray<std::complex<float>>(Size);
    std::fill(FIn.Data(), FIn.Data() + Size, std::complex<float>{});
    std::fill(FOut.Data(), FOut.Data() + Size, std::complex<float>{});
}

void TFftForward::ExecuteUnscaled() noexcept {
    // The plans were made on other arrays of the same alignment (FFTW's allocator), out of place.
    const auto plan = static_cast<fftwf_plan>(FPlans.Plan(&FRanMeasured));
    // The measured plan is requested only once, and later runs take whatever plan Plan returns.
    if (!FRequested) {
        FPlans.RequestMeasured();
        FRequested = true;
    }
    fftwf_execute_dft(plan, reinterpret_cast<fftwf_complex*>(FIn.Data()),
                      reinterpret_cast<fftwf_complex*>(FOut.Data()));
}

void TFftForward::Execute() noexcept {
    ExecuteUnscaled();
    const float scale = 1.0f / static_cast<float>(FSize);
    float* out = reinterpret_cast<float*>(FOut.Data());
    // The loop covers 2 * FSize floats because each complex value is a real and an imaginary
    // float. Example: Size 1024 gives scale 1/1024.
    for (std::uint32_t k = 0; k < 2 * FSize; ++k)
        out[k] *= scale;
}
