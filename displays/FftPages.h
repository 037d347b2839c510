// Page allocation of FFT work arrays and the status check of the FFT calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// A failed FFT call; what() is the status as a signed decimal number.
class tiFFTException : public std::runtime_error {
  public:
    explicit tiFFTException(int status);
    int Status() const noexcept { return FStatus; }

  private:
    int FStatus;
};

// Returns when the low 16 bits of Status are zero; otherwise throws tiFFTException with those
// bits taken as a signed 16-bit number (warnings, positive statuses, throw as errors do).
void CheckIppStatus(std::int32_t Status);

// Size bytes of SIMD-aligned memory for FFT work arrays (fftwf_malloc); a size of 0 gives a
// valid one-byte block. Throws std::runtime_error with the system's text when none is left.
void* AllocPages(std::size_t Size);
// Gives back memory of AllocPages; a null Address does nothing. Size is the size it was taken with.
void FreePages(void* Address, std::size_t Size) noexcept;

// One array of Count elements from AllocPages, given back on destruction.
template <class T> class TPageArray {
  public:
    TPageArray() = default;
    explicit TPageArray(std::size_t Count)
        : FData(static_cast<T*>(AllocPages(Count * sizeof(T)))), FCount(Count) {}
    ~TPageArray() { FreePages(FData, FCount * sizeof(T)); }
    TPageArray(TPageArray&& o) noexcept : FData(o.FData), FCount(o.FCount) {
        o.FData = nullptr;
        o.FCount = 0;
    }
    TPageArray& operator=(TPageArray&& o) noexcept {
        if (this != &o) {
            FreePages(FData, FCount * sizeof(T));
            FData = o.FData;
            FCount = o.FCount;
            o.FData = nullptr;
            o.FCount = 0;
        }
        return *this;
    }
    TPageArray(const TPageArray&) = delete;
    TPageArray& operator=(const TPageArray&) = delete;

    T* Data() noexcept { return FData; }
    const T* Data() const noexcept { return FData; }
    std::size_t Count() const noexcept { return FCount; }
    T& operator[](std::size_t i) noexcept { return FData[i]; }
    const T& operator[](std::size_t i) const noexcept { return FData[i]; }

  private:
    T* FData = nullptr;
    std::size_t FCount = 0;
};
