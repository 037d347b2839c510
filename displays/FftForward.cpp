#include "FftForward.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <stdexcept>

namespace {

// FFTW's planner is not thread-safe; only fftwf_execute is.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

TFftForward::TFftForward(std::uint32_t Size) : FSize(Size) {
    if (Size < 2 || Size > 65536 || (Size & (Size - 1)) != 0)
        throw std::invalid_argument("FFT size " + std::to_string(Size) +
                                    " is not a power of two from 2 to 65536");
    std::lock_guard lock(PlannerLock());
    FIn = TPageArray<std::complex<float>>(Size);
    FOut = TPageArray<std::complex<float>>(Size);
    FPlan = fftwf_plan_dft_1d(static_cast<int>(Size), reinterpret_cast<fftwf_complex*>(FIn.Data()),
                              reinterpret_cast<fftwf_complex*>(FOut.Data()), FFTW_FORWARD, FFTW_ESTIMATE);
    if (FPlan == nullptr)
        throw std::bad_alloc();
    // Planned by estimate: measuring would hold up the window for up to a second per size,
    // for a transform only a few per cent faster.
    std::fill(FIn.Data(), FIn.Data() + Size, std::complex<float>{});
    std::fill(FOut.Data(), FOut.Data() + Size, std::complex<float>{});
}

TFftForward::~TFftForward() {
    std::lock_guard lock(PlannerLock());
    fftwf_destroy_plan(static_cast<fftwf_plan>(FPlan));
}

void TFftForward::ExecuteUnscaled() noexcept {
    fftwf_execute(static_cast<fftwf_plan>(FPlan));
}

void TFftForward::Execute() noexcept {
    ExecuteUnscaled();
    const float scale = 1.0f / static_cast<float>(FSize);
    float* out = reinterpret_cast<float*>(FOut.Data());
    for (std::uint32_t k = 0; k < 2 * FSize; ++k)
        out[k] *= scale;
}
