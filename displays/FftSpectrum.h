// One display spectrum chain: 16-bit samples scaled by 1/16384, optional power law, symmetric
// Blackman window, forward FFT divided by N, magnitude with its floor, dB, moving average of
// the last Usred spectra, minus a reference. Used by the spectrum window and by the panorama.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "FftAverage.h"
#include "FftForward.h"

class TFftSpectrum {
  public:
    static constexpr std::uint32_t MinSize = 1024;
    static constexpr std::uint32_t MaxSize = 32768;
    static constexpr std::uint16_t MaxUsred = 256;
    static constexpr unsigned MaxHarm = 16;

    // Size: a power of two from 2 to 65536 (the spectrum window uses 1024..32768); Usred 1..256.
    // Builds the transform and all work arrays; the ring starts empty. Throws
    // std::invalid_argument for another size, std::bad_alloc without memory.
    TFftSpectrum(std::uint32_t Size, std::uint16_t Usred);

    std::uint32_t Size() const noexcept { return FFft.Size(); }
    std::uint16_t Usred() const noexcept { return FAverage.Depth(); }
    // Spectra in the average so far (0..Usred).
    std::uint16_t Filled() const noexcept { return FAverage.Filled(); }
    // Empties the ring: the next spectrum is shown at its own level.
    void ResetAverage() noexcept { FAverage.Reset(); }

    // One spectrum from Size() complex samples, 16-bit I then Q each (4 bytes a sample), raised
    // to the power Harm (1..16; 0 counts as 1, above 16 as 16). Returns the averaged spectrum
    // minus Reference, dB, Size() values in transform order (bin k at k Fs / N, the upper half
    // negative frequencies); valid until the next call.
    const float* AddComplex16(const std::int16_t* IQ, unsigned Harm, float Reference) noexcept;
    // One spectrum from Size() real 16-bit samples (imaginary parts zero): the wideband view.
    const float* AddReal16(const std::int16_t* Samples, float Reference) noexcept;

    // The last spectrum's transform ran on the measured plan (see TFftForward).
    bool RanMeasured() const noexcept { return FFft.RanMeasured(); }

    // The last result (UsredFFT), Size() values; zeros before the first spectrum.
    const float* Averaged() const noexcept { return reinterpret_cast<const float*>(FFft.Out()); }
    // The last spectrum before averaging (20 log10 of the magnitude), dB; nullptr before the
    // first.
    const float* LastDb() const noexcept { return FAverage.Last(); }

  private:
    TFftForward FFft;
    TFftAverage FAverage;
    // Blackman window / N, and / N / 16384 (no power law).
    std::vector<float> FWindow;
    std::vector<float> FScaledWindow;
    // Transform of In(), magnitude in dB, average. The result (UsredFFT) is kept in the first half
    // of the transform's output, which is still in the cache then, until the next spectrum: that
    // one's input goes into the same array (the transform's arrays exchanged), while it is still
    // in the cache.
    const float* Finish(float Reference) noexcept;
};
