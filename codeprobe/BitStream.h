// A bit stream packed 64 bits to a word (bit i of the stream is bit i%64 of word i/64), built by
// appending and read through 64-bit windows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

class TBitStream {
  public:
    // Room for `capacity` bits, all 0; Ok() is false when memory ran out.
    explicit TBitStream(std::size_t capacity);

    bool Ok() const { return Data != nullptr; }
    std::size_t Size() const { return Bits; }
    std::size_t Capacity() const { return Cap; }

    // Empties the stream (every bit 0 again) for the next build.
    void Clear();

    // Appends `count` (0..57) bits, bit 0 of `bits` first; bits past the capacity are dropped.
    void Append(uint64_t bits, int count) {
        if (Bits + static_cast<std::size_t>(count) > Cap) {
            for (int i = 0; i < count && Bits < Cap; ++i)
                Append1(bits >> i & 1);
            return;
        }
        bits &= (uint64_t{1} << count) - 1;
        const std::size_t w = Bits >> 6;
        const unsigned sh = Bits & 63;
        Data[w] |= bits << sh;
        Data[w + 1] |= (bits >> 1) >> (63 - sh); // the part that spills into the next word
        Bits += static_cast<std::size_t>(count);
    }

    // Appends n values of `count` (1..32) bits each, value k being next(k) with bit 0 sent first; bits
    // past the capacity are dropped.
    template <class TNext> void AppendEach(std::size_t n, int count, TNext next) {
        const auto c = static_cast<std::size_t>(count);
        const std::size_t fit = std::min(n, (Cap - Bits) / c);
        std::size_t w = Bits >> 6;
        unsigned fill = Bits & 63;
        uint64_t acc = Data[w];
        for (std::size_t k = 0; k < fit; ++k) {
            const uint64_t v = static_cast<uint64_t>(next(k)) & ((uint64_t{1} << count) - 1);
            acc |= v << fill;
            fill += static_cast<unsigned>(count);
            if (fill >= 64) {
                Data[w++] = acc;
                fill -= 64;
                acc = (v >> 1) >> (static_cast<unsigned>(count) - 1 - fill); // the bits that did not fit
            }
        }
        Data[w] = acc;
        Bits += fit * c;
        for (std::size_t k = fit; k < n && Bits < Cap; ++k)
            Append(static_cast<uint64_t>(next(k)), count);
    }

    // Bits pos .. pos+63, bit 0 of the result being bit pos; bits past the end read 0.
    uint64_t Window(std::size_t pos) const {
        const std::size_t w = pos >> 6;
        if (w + 1 >= Words) // also guards against pos + 64 wrapping at the top of size_t
            return w < Words ? Data[w] >> (pos & 63) : 0;
        const unsigned sh = pos & 63;
        return Data[w] >> sh | (Data[w + 1] << 1) << (63 - sh);
    }

    // Word i of the packing: bits 64i .. 64i+63 (0 past the end).
    uint64_t Word(std::size_t i) const { return i < Words ? Data[i] : 0; }

    // Bit i (0 past the end).
    int At(std::size_t i) const { return static_cast<int>(Window(i) & 1); }

  private:
    void Append1(uint64_t bit) {
        Data[Bits >> 6] |= (bit & 1) << (Bits & 63);
        ++Bits;
    }

    std::unique_ptr<uint64_t[]> Data;
    std::size_t Words = 0; // one word more than the capacity needs, so that a window has a successor word
    std::size_t Cap = 0;
    std::size_t Bits = 0;
};
