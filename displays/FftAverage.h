// Moving average of the last Depth spectra in dB: a ring of spectra and their running sum.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

class TFftAverage {
  public:
    // N points per spectrum; Depth 1..256 spectra (clamped into that range). The ring starts
    // empty.
    TFftAverage(std::uint32_t N, std::uint16_t Depth);

    std::uint32_t Size() const noexcept { return FSize; }
    std::uint16_t Depth() const noexcept { return FDepth; }
    // Spectra held, 0..Depth: the average is over these; empty slots do not count.
    std::uint16_t Filled() const noexcept { return FFilled; }

    // Empties the ring (on show, and on a channel or modulation change).
    void Reset() noexcept;

    // Db: one spectrum of N values, dB; it replaces the oldest once the ring is full. Then
    // Out[k] := mean of the held spectra at k minus Reference, dB (Out may be Db). The running
    // sum is made afresh from the held spectra every 1024 spectra, so that it does not drift
    // however long the average runs.
    void Add(const float* Db, float* Out, float Reference) noexcept;
    // As Add with Db[k] = 20 log10 |X[k]| (fftsteps::MagnitudeDb) of N complex values, made chunk
    // by chunk as the average runs, so that the spectrum in dB never leaves the first-level cache.
    // Out may be X itself (its first N floats): a chunk's values are read before its results are
    // written, and those land only where X was read already.
    void AddMagnitudes(const std::complex<float>* X, float* Out, float Reference) noexcept;
    // The spectrum added last, N values (nullptr before the first).
    const float* Last() const noexcept;

  private:
    std::uint32_t FSize;
    std::uint16_t FDepth;
    std::uint16_t FFilled = 0;
    std::uint16_t FIndex = 0; // slot replaced next
    std::uint32_t FAdds = 0;  // spectra added since the sum was last made afresh
    std::vector<float> FRing; // Depth slots of N values
    std::vector<float> FAcc;  // sum of the held slots
    std::vector<float> FOut;  // result when the caller's output is its input
    // Takes the slot replaced next: Slot, Full (it held a spectrum), Inv = 1 / spectra held then.
    struct TStep {
        float* Slot;
        bool Full;
        float Inv;
    };
    TStep Begin() noexcept;
    void End(bool Full) noexcept;
    void Resum() noexcept;
};
