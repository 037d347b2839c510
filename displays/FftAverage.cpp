#include "FftAverage.h"

#include "FftPowerDb.h"
#include "FftSimd.h"

#include <algorithm>

namespace {

// The running sum is kept in single precision and made afresh from the held spectra this often,
// so that rounding cannot pile up however long the average runs.
constexpr std::uint32_t ResumEvery = 1024;

// Acc[k] += Db[k] (less the spectrum Slot[k] it replaces when the ring is Full); Slot[k] := Db[k];
// Out[k] := Acc[k] * Inv - Ref.
[[gnu::always_inline]] inline void AddElements(const float* __restrict db, float* __restrict slot,
                                               float* __restrict acc, float* __restrict out, std::uint32_t n,
                                               float inv, float ref, bool full) {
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

FFT_SIMD_CLONES void AddLoop(const float* __restrict db, float* __restrict slot, float* __restrict acc,
                             float* __restrict out, std::uint32_t n, float inv, float ref, bool full) {
    AddElements(db, slot, acc, out, n, inv, ref, full);
}

// AddLoop on 20 log10 |X[k]| (fftsteps::MagnitudeDb), one chunk of bins after the other. Out
// may be X: a chunk's results go below its own values, which are read by then.
FFT_SIMD_CLONES void MagnitudeAddLoop(const float* x, float* slot, float* acc, float* out, std::uint32_t n,
                                      float inv, float ref, bool full) {
    using fftsteps::lanes::Chunk;
    float db[Chunk];
    for (std::uint32_t k = 0; k < n; k += Chunk) {
        const std::uint32_t m = std::min(Chunk, n - k);
        fftsteps::lanes::ChunkDb<false>(x + 2 * static_cast<std::size_t>(k), db, m, 1.0f);
        // A whole chunk with its length known, so that its loop is laid out without a test per step.
        if (m == Chunk)
            AddElements(db, slot + k, acc + k, out + k, Chunk, inv, ref, full);
        else
            AddElements(db, slot + k, acc + k, out + k, m, inv, ref, full);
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

TFftAverage::TStep TFftAverage::Begin() noexcept {
    const bool full = FFilled == FDepth;
    if (!full)
        ++FFilled;
    return {FRing.data() + static_cast<std::size_t>(FIndex) * FSize, full, 1.0f / FFilled};
}

void TFftAverage::End(bool Full) noexcept {
    FIndex = static_cast<std::uint16_t>((FIndex + 1) % FDepth);
    if (Full && ++FAdds >= ResumEvery)
        Resum();
}

void TFftAverage::Add(const float* Db, float* Out, float Reference) noexcept {
    const TStep step = Begin();
    // Out may be Db: the loop writes into a buffer of its own first.
    float* out = Out == Db ? FOut.data() : Out;
    AddLoop(Db, step.Slot, FAcc.data(), out, FSize, step.Inv, Reference, step.Full);
    if (out != Out)
        std::copy(out, out + FSize, Out);
    End(step.Full);
}

void TFftAverage::AddMagnitudes(const std::complex<float>* X, float* Out, float Reference) noexcept {
    const TStep step = Begin();
    MagnitudeAddLoop(reinterpret_cast<const float*>(X), step.Slot, FAcc.data(), Out, FSize, step.Inv, Reference,
                     step.Full);
    End(step.Full);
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
