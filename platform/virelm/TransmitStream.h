// A channel's transmitter as pure functions of position: the source data it is given, and the
// coded bits its modulator takes (TransmitChain.h gives the order of the stages). Random access
// works anywhere; access in increasing order is the cheap case (the state of the last position
// is kept).
//
// The line bits of the scrambler (the payload) are the channel's random data bits, and the
// source data are those bits descrambled (a scrambler starting from the zero state turns the
// source back into the payload). Bytes are sent first bit first as the most significant bit.
// Before position 0 the interleaver's cells hold zeros.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "TransmitChain.h"

namespace virelm::sim {

class TransmitStream {
  public:
    TransmitStream(std::uint64_t seed, std::uint32_t channel, const TxChain& tx);

    // Coded bit p (the modulator groups them into labels in order, first bit most significant).
    bool codedBit(std::uint64_t p);
    // Source data bit k.
    bool sourceBit(std::uint64_t k);
    // count source bytes from byte `first`.
    void sourceBytes(std::uint64_t first, std::uint8_t* dst, std::uint32_t count);

    // True for the chains whose coded bits are exactly the plain rate-1/2 code of the payload.
    static bool PlainHalfRate(const TxChain& tx) { return tx.code == InnerCode::K7Half && !tx.rs; }

  private:
    bool payloadBit(std::uint64_t k);
    std::uint8_t payloadByte(std::uint64_t b);
    // Byte i of the Reed-Solomon codeword sequence.
    std::uint8_t rsByte(std::uint64_t i);
    // Bit k of the inner code's input.
    bool innerBit(std::uint64_t k);
    bool convolutional(std::uint64_t step, bool y);
    bool productCode(std::uint64_t p);

    TxChain tx_;
    std::uint64_t key_;
    std::uint64_t wordIndex_ = ~0ull;
    std::uint64_t word_ = 0;

    struct Packet {
        std::uint64_t index = ~0ull;
        std::array<std::uint8_t, 204> bytes{};
    };
    std::array<Packet, 16> packets_{};
    std::uint64_t innerByteIndex_ = ~0ull;
    std::uint8_t innerByte_ = 0;

    std::uint64_t convStep_ = ~0ull;
    std::uint32_t convState_ = 0;

    std::uint64_t frame_ = ~0ull;
    std::vector<std::uint8_t> frameBits_;
};

} // namespace virelm::sim
