#include "FftAverage.h"

#include "FftSimd.h"

#include <algorithm>

namespace {

// The running sum is kept in single precision and made afresh from the held spectra this often,
// so that rounding cannot pile up however long the average runs.
constexpr std::uint32_t ResumEvery = 1024;

FFT_SIMD_CLONES void AddLoop(const float* __restrict db, float* __restrict slot, float* __restrict acc,
                             float* __restrict out, std::uint32_t n, float inv, float ref, bool full) {
    if (full) {
        for (std::uint32_t k = 0; k < n; ++k) {
            const float v = db[k];
            acc[k] += v - slot[k];
            slot[k] = v;
            out[k] = acc[k] * inv - ref;
        }
    } else {
        for (std::uint32_t k = 0; k < n; ++k) {
            const float v = db[k];
            acc[k] += v;
            slot[k] = v;
            out[k] = acc[k] * inv - ref;
        }
    }
}

} // namespace

TFftAverage::TFftAverage(std::uint32_t N, std::uint16_t Depth)
    : FSize(N), FDepth(std::clamp<std::uint16_t>(Depth, 1, 256)),
      FRing(static_cast<std::size_t>(N) * FDepth, 0.0f), FAcc(N, 0.0f), FOut(N, 0.0f) {}

void TFftAverage::Reset() noexcept {
    FFilled = 0;
    FIndex = 0;
    FAdds = 0;
    std::fill(FAcc.begin(), FAcc.end(), 0.0f);
}

void TFftAverage::Add(const float* Db, float* Out, float Reference) noexcept {
    float* slot = FRing.data() + static_cast<std::size_t>(FIndex) * FSize;
    const bool full = FFilled == FDepth;
    if (!full)
        ++FFilled;
    // Out may be Db: the loop writes into a buffer of its own first.
    float* out = Out == Db ? FOut.data() : Out;
    AddLoop(Db, slot, FAcc.data(), out, FSize, 1.0f / FFilled, Reference, full);
    if (out != Out)
        std::copy(out, out + FSize, Out);
    FIndex = static_cast<std::uint16_t>((FIndex + 1) % FDepth);
    if (full && ++FAdds >= ResumEvery)
        Resum();
}

void TFftAverage::Resum() noexcept {
    FAdds = 0;
    std::vector<double> sum(FSize, 0.0);
    for (std::uint16_t s = 0; s < FFilled; ++s) {
        const float* slot = FRing.data() + static_cast<std::size_t>(s) * FSize;
        for (std::uint32_t k = 0; k < FSize; ++k)
            sum[k] += slot[k];
    }
    for (std::uint32_t k = 0; k < FSize; ++k)
        FAcc[k] = static_cast<float>(sum[k]);
}

const float* TFftAverage::Last() const noexcept {
    if (FFilled == 0)
        return nullptr;
    const std::uint16_t last = static_cast<std::uint16_t>((FIndex + FDepth - 1) % FDepth);
    return FRing.data() + static_cast<std::size_t>(last) * FSize;
}
