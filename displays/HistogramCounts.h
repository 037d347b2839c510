// Counts of the histogram window: 256 bins of the signed 16-bit soft values, for I and for Q.
// No Qt.
#pragma once

#include <array>
#include <cstdint>

class THistogramCounts {
  public:
    static constexpr int Bins = 256;

    // Bin of a sample value -32768..32767: (v div 256) + 128, div truncating toward zero, so
    // bin 128 takes -255..255, bin 0 only -32768 and bin 255 32512..32767.
    static int Bin(int Value) noexcept { return Value / 256 + 128; }
    // X of bin K on the plots: -32767 + 256 K.
    static double BinX(int K) noexcept { return -32767.0 + 256.0 * K; }

    void Clear() noexcept;
    void Add(int I, int Q) noexcept;

    // Counts; 64-bit and held at their maximum, so they never wrap.
    std::uint64_t CountI(int K) const noexcept { return FI[K]; }
    std::uint64_t CountQ(int K) const noexcept { return FQ[K]; }
    std::uint64_t MaxI() const noexcept;
    std::uint64_t MaxQ() const noexcept;
    std::uint64_t Total() const noexcept { return FTotal; }

  private:
    std::array<std::uint64_t, Bins> FI{}, FQ{};
    std::uint64_t FTotal = 0;
};
