/*
 * Turns a demodulator channel's stream settings and a block number into that block's bytes. Fill
 * zeroes the buffer and dispatches on the stream kind to one of four writers. The soft, packed and
 * IQ writers draw successive soft decisions from a SoftSymbolStream that starts at the block's
 * first item index, so a block can be regenerated alone. The decoder writer copies the
 * transmitter's source bytes or, when the decoder is garbled, writes counter-based noise bytes
 * instead.
 */
#include "DemodBlockWriter.h"

#include <cstring>

#include "Constellation.h"
#include "DeterministicNoise.h"
#include "SampleBytes.h"
#include "SoftSymbolStream.h"
#include "TransmitStream.h"

namespace virelm::sim {

unsigned DemodBlockWriter::ItemBits(const StreamSettings& s) {
    // Data types 0..4 have fixed item widths; any other type takes the width of the modulation's
    // symbol.
    static const unsigned bits[5] = {1, 1, 2, 3, 4};
    if (s.dataType < 5)
        return bits[s.dataType];
    return Constellation::Of(s.modulation).bitsPerSymbol();
}

unsigned DemodBlockWriter::PackIndex(std::int8_t i, std::int8_t q) {
    return ((static_cast<std::uint8_t>(i) >> 4) << 4) | (static_cast<std::uint8_t>(q) >> 4);
}

void DemodBlockWriter::Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                            std::uint32_t size) {
    // Zeroing first leaves zeros for unknown kinds, for a stopped decoder and for any tail bytes
    // that do not fill a whole item.
    std::memset(dst, 0, size);
    switch (s.kind) {
    case StreamKind::DemodSoft:
        Soft(s, block, dst, size);
        break;
    case StreamKind::DemodPacked:
        Packed(s, block, dst, size);
        break;
    case StreamKind::DecoderOut:
        Decoded(s, block, dst, size);
        break;
    case StreamKind::DemodIq8:
        Iq8(s, block, dst, size);
        break;
    default:
        break;
    }
}

void DemodBlockWriter::Soft(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                            std::uint32_t size) {
    // Two bytes per symbol; the first symbol of block n is n times the symbols per block, so
    // blocks of one size continue a single stream.
    const std::uint32_t symbols = size / 2;
    SoftSymbolStream soft(s, block * symbols);
    for (std::uint32_t k = 0; k < symbols; ++k) {
        SoftSymbolStream::Soft v = soft.next();
        dst[2 * k] = static_cast<std::uint8_t>(v.q);     // B
        dst[2 * k + 1] = static_cast<std::uint8_t>(v.i); // A
    }
}

void DemodBlockWriter::Packed(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                              std::uint32_t size) {
    // A zero items-per-word setting is treated as one item per word.
    const std::uint32_t words = size / 4;
    const std::uint32_t items = s.itemsPerWord == 0 ? 1 : s.itemsPerWord;
    const unsigned bits = ItemBits(s);
    const std::uint32_t mask = (1u << bits) - 1;
    SoftSymbolStream soft(s, block * words * items);
    for (std::uint32_t w = 0; w < words; ++w) {
        std::uint32_t word = 0;
        for (std::uint32_t j = 0; j < items; ++j) {
            SoftSymbolStream::Soft v = soft.next();
            std::int16_t label = s.packTable[PackIndex(v.i, v.q)];
            // A negative table label leaves that item's bits zero, and items that would pass bit
            // 31 are dropped; for example, with 2-bit items only items 0..15 fit, and item 15
            // lands at bits 30..31.
            if (label >= 0 && (j + 1) * bits <= 32)
                word |= (static_cast<std::uint32_t>(label) & mask) << (j * bits);
        }
        PutWord(dst + 4 * w, word);
    }
}

void DemodBlockWriter::Decoded(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                               std::uint32_t size) {
    if (!s.decoderRunning)
        return;
    // The first byte offset of the block in the decoded stream.
    const std::uint64_t first = block * size;
    if (!s.decoderGarbled) {
        TransmitStream(s.seed, s.channel, s.tx).sourceBytes(first, dst, size);
        return;
    }
    // A chain that does not undo the transmitter's gives bits unrelated to the data.
    const std::uint64_t key =
        DeterministicNoise::Key(s.seed, DeterministicNoise::DataBits, s.channel) ^ 0xD1B54A32D192ED03ull;
    // Each 64-bit value yields eight bytes, lowest byte first; for example, byte 13 is word 1
    // shifted right by 40.
    for (std::uint32_t b = 0; b < size; ++b)
        dst[b] = static_cast<std::uint8_t>(DeterministicNoise::At(key, (first + b) >> 3) >>
                                           (8 * ((first + b) & 7)));
}

void DemodBlockWriter::Iq8(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                           std::uint32_t size) {
    const std::uint32_t words = size / 4;
    SoftSymbolStream soft(s, block * words);
    for (std::uint32_t w = 0; w < words; ++w) {
        SoftSymbolStream::Soft v = soft.next();
        // Each symbol takes four bytes: I, Q, the channel number truncated to a byte, then zero.
        dst[4 * w] = static_cast<std::uint8_t>(v.i);
        dst[4 * w + 1] = static_cast<std::uint8_t>(v.q);
        dst[4 * w + 2] = static_cast<std::uint8_t>(s.channel);
        dst[4 * w + 3] = 0;
    }
}

} // namespace virelm::sim
