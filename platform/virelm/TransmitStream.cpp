/*
 * Computes a channel's transmitted bits on demand from their position. payloadBit draws 64-bit
 * words from DeterministicNoise keyed by seed and channel. sourceBit applies the scrambler taps to
 * those words, rsByte builds Reed-Solomon packets from payload bytes, and innerBit reads those
 * packets through the convolutional byte interleaver. codedBit feeds innerBit either into the
 * punctured convolutional coder or into the product code. Each stage caches its last position
 * (word, packet ring, interleaved byte, coder state, frame), so increasing positions reuse work
 * while any position gives the same answer.
 */
#include "TransmitStream.h"

#include "ConvolutionalCode.h"
#include "DeterministicNoise.h"
#include "ProductCode.h"
#include "ReedSolomon.h"

namespace virelm::sim {

namespace {
// The interleaver (EN 300 421): 12 branches, branch j delays its bytes by 17 x 12 x j bytes.
constexpr std::uint64_t kBranches = 12;
// Branch j delays by j x 204 bytes; branch 11, the longest, reaches back 2244 bytes.
constexpr std::uint64_t kBranchDelay = 17 * 12;

// Swaps nibbles, then bit pairs, then single bits: 0x01 becomes 0x80.
std::uint8_t Reverse8(std::uint8_t v) {
    v = static_cast<std::uint8_t>((v & 0xF0) >> 4 | (v & 0x0F) << 4);
    v = static_cast<std::uint8_t>((v & 0xCC) >> 2 | (v & 0x33) << 2);
    return static_cast<std::uint8_t>((v & 0xAA) >> 1 | (v & 0x55) << 1);
}
} // namespace

TransmitStream::TransmitStream(std::uint64_t seed, std::uint32_t channel, const TxChain& tx)
    : tx_(tx), key_(DeterministicNoise::Key(seed, DeterministicNoise::DataBits, channel)) {}

bool TransmitStream::payloadBit(std::uint64_t k) {
    // Bit k is bit k & 63 of word k >> 6: k = 70 is bit 6 of word 1.
    if ((k >> 6) != wordIndex_) {
        wordIndex_ = k >> 6;
        word_ = DeterministicNoise::At(key_, wordIndex_);
    }
    return (word_ >> (k & 63)) & 1;
}

std::uint8_t TransmitStream::payloadByte(std::uint64_t b) {
    const std::uint64_t k = 8 * b;
    // Called only to load the word: k is a multiple of 8, so all eight bits of the byte lie in
    // that word.
    payloadBit(k);
    // The shift puts bit k in the low bit; Reverse8 moves it to the top, so the first bit sent is
    // the most significant.
    return Reverse8(static_cast<std::uint8_t>(word_ >> (k & 63)));
}

bool TransmitStream::sourceBit(std::uint64_t k) {
    if (!tx_.scr)
        return payloadBit(k);
    // Positions before 0 are skipped, which treats them as zero, matching a scrambler that starts
    // from the zero state.
    bool x = payloadBit(k);
    if (k >= 3)
        x ^= payloadBit(k - 3);
    if (k >= 20)
        x ^= payloadBit(k - 20);
    return x;
}

void TransmitStream::sourceBytes(std::uint64_t first, std::uint8_t* dst, std::uint32_t count) {
    for (std::uint32_t b = 0; b < count; ++b) {
        const std::uint64_t k = 8 * (first + b);
        if (!tx_.scr) {
            dst[b] = payloadByte(first + b);
            continue;
        }
        // With scr the byte is assembled one descrambled bit at a time, first bit highest.
        std::uint8_t v = 0;
        for (unsigned t = 0; t < 8; ++t)
            v = static_cast<std::uint8_t>((v << 1) | (sourceBit(k + t) ? 1u : 0u));
        dst[b] = v;
    }
}

std::uint8_t TransmitStream::rsByte(std::uint64_t i) {
    const std::uint64_t j = i / ReedSolomon204::kN;
    // Interleaved reads reach back at most 2244 bytes, spanning 12 packet indices, so a ring of 16
    // slots indexed by j % 16 holds them without one evicting another.
    Packet& p = packets_[j % packets_.size()];
    if (p.index != j) {
        p.index = j;
        // Packet j holds payload bytes j x 188 onward; Encode writes the parity into bytes
        // 188..203.
        for (unsigned b = 0; b < ReedSolomon204::kK; ++b)
            p.bytes[b] = payloadByte(j * ReedSolomon204::kK + b);
        ReedSolomon204::Encode(p.bytes.data(), p.bytes.data() + ReedSolomon204::kK);
    }
    return p.bytes[i % ReedSolomon204::kN];
}

bool TransmitStream::innerBit(std::uint64_t k) {
    if (!tx_.rs)
        return payloadBit(k);
    const std::uint64_t t = k >> 3;
    if (t != innerByteIndex_) {
        innerByteIndex_ = t;
        // Byte t goes out on branch t % 12 and carries the codeword byte from delay bytes earlier:
        // t = 205 is branch 1, delay 204, codeword byte 1, while t = 25 is branch 1 and still
        // inside the zero-filled start.
        const std::uint64_t delay = (t % kBranches) * kBranchDelay;
        innerByte_ = t >= delay ? rsByte(t - delay) : 0;
    }
    return (innerByte_ >> (7 - (k & 7))) & 1;
}

bool TransmitStream::convolutional(std::uint64_t step, bool y) {
    if (step != convStep_) {
        // The state keeps the last seven input bits, newest in bit 0. Consecutive steps shift in
        // one bit; any jump rebuilds from steps step-6 to step, with negative steps counting as
        // zero.
        if (convStep_ != ~0ull && step == convStep_ + 1) {
            convState_ = ((convState_ << 1) | (innerBit(step) ? 1u : 0u)) & 0x7F;
        } else {
            convState_ = 0;
            for (int d = 6; d >= 0; --d)
                convState_ = (convState_ << 1) |
                             (step >= static_cast<std::uint64_t>(d) && innerBit(step - d) ? 1u : 0u);
        }
        convStep_ = step;
    }
    // Output y = true uses kTaps133 and false uses kTaps171, each being the parity of the tapped
    // state bits.
    return __builtin_parity(convState_ & (y ? kTaps133 : kTaps171));
}

bool TransmitStream::productCode(std::uint64_t p) {
    const std::uint64_t f = p / ProductCode::kFrame;
    const unsigned o = static_cast<unsigned>(p % ProductCode::kFrame);
    // The unique word opens every frame and is served most significant bit first, without encoding
    // the frame.
    if (o < ProductCode::kUwBits)
        return (ProductCode::kUniqueWord >> (ProductCode::kUwBits - 1 - o)) & 1;
    if (f != frame_) {
        frame_ = f;
        // Frame f encodes inner bits f x kInfo onward; frameBits_ keeps one coded bit per byte.
        std::vector<std::uint8_t> info(ProductCode::kInfo);
        for (unsigned i = 0; i < ProductCode::kInfo; ++i)
            info[i] = innerBit(f * ProductCode::kInfo + i) ? 1 : 0;
        frameBits_.resize(ProductCode::kCoded);
        ProductCode::Encode(info.data(), frameBits_.data());
    }
    return frameBits_[o - ProductCode::kUwBits] & 1;
}

bool TransmitStream::codedBit(std::uint64_t p) {
    if (tx_.code == InnerCode::None)
        return innerBit(p);
    if (tx_.code == InnerCode::Tpc)
        return productCode(p);
    // Every `sent` coded bits cover `steps` coder steps. Entry e chooses step e / 2 of the period
    // and the generator by e & 1, so e = 5 is step 2 through the 133 taps.
    const PunctureTable* t = PunctureOf(tx_.code);
    const std::uint64_t period = p / t->sent;
    const unsigned e = t->order[p % t->sent];
    return convolutional(period * t->steps + e / 2, e & 1);
}

} // namespace virelm::sim
