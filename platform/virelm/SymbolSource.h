// The symbols a channel's transmitter sends: the coded bits of its transmit chain (by default
// random data bits coded with the rate-1/2, constraint-length-7 convolutional code of generators
// 171 and 133 (octal), 171 output first; TransmitStream for the others) grouped in order into the
// modulation's labels. Sequential from any symbol index; the encoder starts from the zero state
// before data bit 0.
#pragma once

#include <cstdint>
#include <memory>

#include "Constellation.h"
#include "StreamSettings.h"
#include "TransmitStream.h"

namespace virelm::sim {

class SymbolSource {
  public:
    SymbolSource(std::uint64_t seed, std::uint32_t channel, Modulation modulation, std::uint64_t firstSymbol,
                 const TxChain& tx = TxChain{});

    struct Symbol {
        std::uint32_t label;
        Point point; // noise-free, 8-bit sample units
    };
    Symbol next();

    // Data bit k of the channel (the decoder's output).
    static bool DataBit(std::uint64_t seed, std::uint32_t channel, std::uint64_t k);

  private:
    bool nextCodedBit();
    bool dataBit(std::uint64_t k);

    std::uint64_t dataKey_;
    const Constellation& constellation_;
    std::uint64_t codedIndex_; // index of the next coded bit
    std::uint32_t state_ = 0;  // bit 0 = newest data bit, bit 6 = the one six steps older
    std::uint64_t wordIndex_ = ~0ull;
    std::uint64_t word_ = 0;
    std::unique_ptr<TransmitStream> chain_; // chains other than the plain rate-1/2 code
};

} // namespace virelm::sim
