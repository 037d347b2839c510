// Blocks of a demodulator channel's output stream (streams 0..15), by output type.
#pragma once

#include <cstdint>

#include "StreamSettings.h"

namespace virelm::sim {

class DemodBlockWriter {
  public:
    // s.kind is one of the Demod* kinds or DecoderOut.
    static void Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);

    // Bits of one packed item for an output type (types 0..4), else the modulation's bits.
    static unsigned ItemBits(const StreamSettings& s);
    // Pack-table index of a soft symbol.
    static unsigned PackIndex(std::int8_t i, std::int8_t q);

  private:
    static void Soft(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
    static void Packed(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
    static void Decoded(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
    static void Iq8(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
};

} // namespace virelm::sim
