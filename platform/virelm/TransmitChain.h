// What a channel's transmitter applies to its data before modulation, a board setting per channel
// (VIRELM_TX). In sending order: the multiplicative scrambler (scr), the Reed-Solomon (204,188)
// outer code with the convolutional byte interleaver of depth 12 (rs), then the inner code.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/virelm/virelm.h"

namespace virelm::sim {

enum class InnerCode : std::uint8_t {
    None,   // uncoded data
    K7Half, // K=7, generators 171 and 133, rate 1/2
    Dvb23,  // the same code punctured to 2/3, 3/4, 5/6, 7/8 (EN 300 421)
    Dvb34,
    Dvb56,
    Dvb78,
    Tpc, // product code (64,57)x(46,39) of extended Hamming codes, 20-bit unique word per block
};

struct TxChain {
    InnerCode code = InnerCode::K7Half;
    bool rs = false;  // Reed-Solomon (204,188) and interleaver
    bool scr = false; // multiplicative scrambler 1 + x^-3 + x^-20
    bool operator==(const TxChain&) const = default;
};

using TxChains = std::array<TxChain, 16>;

// "1:dvb-3/4;2:none;3:tpc+rs+scr": channels 1..16, code none, k7-1/2, dvb-2/3, dvb-3/4,
// dvb-5/6, dvb-7/8 or tpc, then +rs and +scr in any order. Unlisted channels keep k7-1/2.
// False (and out untouched) when the text is malformed.
VIRELM_API bool ParseTxChains(const std::string& text, TxChains& out);
// "tpc+rs+scr".
VIRELM_API std::string TxChainText(const TxChain& chain);

} // namespace virelm::sim
