// Soft I/Q symbols of an IQ capture block in format 0 (the constellation and histogram windows).
//
// A symbol is two consecutive 32-bit little-endian words A, B; bit 0 of A marks the first word
// of a pair. I is bits 16..31 of A, Q bits 8..23 of A, both signed 16-bit; for offset QPSK Q is
// B's low byte in the high byte of a signed 16-bit number. No Qt; any thread.
#pragma once

#include <cstdint>

struct TSoftSymbol {
    std::int16_t I;
    std::int16_t Q;
};

// Walks one block in place. The block is never read beyond its length in bytes, whatever the
// word count of the board generation asks for: a symbol whose words would lie beyond the end
// ends the pass.
class TSoftSymbolReader {
  public:
    // Block: the capture block (any alignment); Bytes: its length in bytes. Generation3: the
    // board's interface generation is 3 (word count from the length; other boards read at most
    // the first 1023 words).
    TSoftSymbolReader(const void* Block, std::uint32_t Bytes, bool Generation3) noexcept;

    // Words of the pass by the board's rule (generation 3: length div 4 less 1; else 1023).
    static std::uint32_t WordCount(std::uint32_t Bytes, bool Generation3) noexcept;

    // The next symbol into Out; false when the pass has ended. OffsetQpsk: Q from the second
    // word. Qam8Skip: a pair whose first word has bit 16 clear is skipped (the constellation's
    // 8QAM validity bit).
    bool Next(bool OffsetQpsk, bool Qam8Skip, TSoftSymbol& Out) noexcept;

    static TSoftSymbol Decode(std::uint32_t A, std::uint32_t B, bool OffsetQpsk) noexcept;

  private:
    std::uint32_t Word(std::uint32_t Index) const noexcept;
    // Ends the pass; false.
    bool End() noexcept {
        FIndex = FCount;
        return false;
    }

    const unsigned char* FBytes;
    std::uint32_t FWords; // whole words in the block
    std::uint32_t FCount; // word count of the pass
    std::uint32_t FIndex = 0;
};
