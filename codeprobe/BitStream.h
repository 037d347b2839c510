// A bit stream packed 64 bits to a word (bit i of the stream is bit i%64 of word i/64), built by
// appending and read through 64-bit windows.
#pragma once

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

    // Bits pos .. pos+63, bit 0 of the result being bit pos; bits past the end read 0.
    uint64_t Window(std::size_t pos) const {
        const std::size_t w = pos >> 6;
        if (w + 1 >= Words) // also guards against pos + 64 wrapping at the top of size_t
            return w < Words ? Data[w] >> (pos & 63) : 0;
        const unsigned sh = pos & 63;
        return Data[w] >> sh | (Data[w + 1] << 1) << (63 - sh);
    }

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
