/*
 * Produces a channel's symbols from any starting symbol. Data bits come in 64-bit words from
 * DeterministicNoise. The plain rate-1/2 code runs here on a 7-bit state; other chains go through
 * TransmitStream. next() groups the coded bits into a label, first bit most significant, and maps
 * it to a constellation point.
 */
#include "SymbolSource.h"

#include "ConvolutionalCode.h"
#include "DeterministicNoise.h"

namespace virelm::sim {

bool SymbolSource::DataBit(std::uint64_t seed, std::uint32_t channel, std::uint64_t k) {
    const std::uint64_t key = DeterministicNoise::Key(seed, DeterministicNoise::DataBits, channel);
    // Bit k is bit k mod 64 of word k/64: k = 130 is bit 2 of word 2.
    return (DeterministicNoise::At(key, k >> 6) >> (k & 63)) & 1;
}

bool SymbolSource::dataBit(std::uint64_t k) {
    // Sequential reads draw a new word only every 64 bits; since wordIndex_ starts at all ones,
    // the first read draws one.
    if ((k >> 6) != wordIndex_) {
        wordIndex_ = k >> 6;
        word_ = DeterministicNoise::At(dataKey_, wordIndex_);
    }
    return (word_ >> (k & 63)) & 1;
}

SymbolSource::SymbolSource(std::uint64_t seed, std::uint32_t channel, Modulation modulation,
                           std::uint64_t firstSymbol, const TxChain& tx)
    : dataKey_(DeterministicNoise::Key(seed, DeterministicNoise::DataBits, channel)),
      constellation_(Constellation::Of(modulation)) {
    std::uint64_t firstBit = firstSymbol * constellation_.bitsPerSymbol();
    if (!TransmitStream::PlainHalfRate(tx)) {
        chain_ = std::make_unique<TransmitStream>(seed, channel, tx);
        codedIndex_ = firstBit;
        return;
    }
    // Two coded bits per data bit: with 2 bits per symbol, symbol 5 starts at coded bit 10, which
    // is data bit 5.
    std::uint64_t k = firstBit >> 1;
    // Encoder state before data bit k: data bits k-6 .. k-1.
    for (int d = 6; d >= 1; --d)
        state_ = (state_ << 1) | (k >= static_cast<std::uint64_t>(d) && dataBit(k - d) ? 1u : 0u);
    codedIndex_ = k << 1;
    // An odd first bit falls between a data bit's two outputs: drawing the even one shifts that
    // data bit into the state, so the next bit drawn is the second output.
    if (firstBit & 1)
        nextCodedBit();
}

bool SymbolSource::nextCodedBit() {
    std::uint64_t j = codedIndex_++;
    if (chain_)
        return chain_->codedBit(j);
    if ((j & 1) == 0) {
        // An even coded bit shifts the next data bit into the 7-bit state and outputs one
        // generator's parity; the odd bit reuses that state with the other generator.
        state_ = ((state_ << 1) | (dataBit(j >> 1) ? 1u : 0u)) & 0x7F;
        return __builtin_parity(state_ & kTaps171);
    }
    return __builtin_parity(state_ & kTaps133);
}

SymbolSource::Symbol SymbolSource::next() {
    std::uint32_t label = 0;
    for (unsigned b = 0; b < constellation_.bitsPerSymbol(); ++b)
        label = (label << 1) | (nextCodedBit() ? 1u : 0u);
    return {label, constellation_.point(label)};
}

} // namespace virelm::sim
