#include "SoftSymbolReader.h"

#include <cstring>

TSoftSymbolReader::TSoftSymbolReader(const void* Block, std::uint32_t Bytes, bool Generation3) noexcept
    : FBytes(static_cast<const unsigned char*>(Block)), FWords(Block != nullptr ? Bytes / 4 : 0),
      FCount(WordCount(Bytes, Generation3)) {}

std::uint32_t TSoftSymbolReader::WordCount(std::uint32_t Bytes, bool Generation3) noexcept {
    if (!Generation3)
        return 1023;
    // Generation 3 uses one word fewer than the block holds, so 4096 bytes gives 1023 words. A
    // block of fewer than 4 bytes gives 0 instead of wrapping below zero.
    return Bytes / 4 > 0 ? Bytes / 4 - 1 : 0;
}

std::uint32_t TSoftSymbolReader::Word(std::uint32_t Index) const noexcept {
    unsigned char b[4];
    // Copying through a byte array avoids an unaligned load, and the word is assembled
    // little-endian whatever the host's byte order.
    std::memcpy(b, FBytes + 4u * Index, 4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

TSoftSymbol TSoftSymbolReader::Decode(std::uint32_t A, std::uint32_t B, bool OffsetQpsk) noexcept {
    TSoftSymbol s;
    s.I = static_cast<std::int16_t>(static_cast<std::uint16_t>(A >> 16));
    s.Q = OffsetQpsk ? static_cast<std::int16_t>(static_cast<std::uint16_t>((B & 0xFFu) << 8))
                     : static_cast<std::int16_t>(static_cast<std::uint16_t>(A >> 8));
    return s;
}

bool TSoftSymbolReader::Next(bool OffsetQpsk, bool Qam8Skip, TSoftSymbol& Out) noexcept {
    // Every index is checked against the block's real length before it is read.
    std::uint32_t i = FIndex;
    if (i >= FCount || i >= FWords)
        return false;
    std::uint32_t a = Word(i);
    if ((a & 1u) == 0) { // one word of resynchronisation
        if (++i >= FWords)
            return End();
        a = Word(i);
    }
    if (Qam8Skip && (a & (1u << 16)) == 0) {
        i += 2;
        if (i >= FWords)
            return End();
        a = Word(i);
    }
    if (i + 1 >= FWords)
        return End();
    const std::uint32_t b = Word(i + 1);
    FIndex = i + 2;
    Out = Decode(a, b, OffsetQpsk);
    return true;
}
