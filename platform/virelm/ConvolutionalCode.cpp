/*
 * Encodes a bit sequence with the K=7 rate-1/2 code, then keeps, period by period, only the
 * outputs each puncture table names, which gives the higher rates.
 */
#include "ConvolutionalCode.h"

namespace virelm::sim {

namespace {

// X n = 2(n-1), Y n = 2(n-1) + 1.
constexpr PunctureTable kHalf{1, 2, {0, 1}};
constexpr PunctureTable k23{2, 3, {0, 1, 3}};
constexpr PunctureTable k34{3, 4, {0, 1, 3, 4}};
constexpr PunctureTable k56{5, 6, {0, 1, 3, 4, 7, 8}};
constexpr PunctureTable k78{7, 8, {0, 1, 3, 5, 7, 8, 11, 12}};

} // namespace

const PunctureTable* PunctureOf(InnerCode code) {
    switch (code) {
    case InnerCode::K7Half:
        return &kHalf;
    case InnerCode::Dvb23:
        return &k23;
    case InnerCode::Dvb34:
        return &k34;
    case InnerCode::Dvb56:
        return &k56;
    case InnerCode::Dvb78:
        return &k78;
    default:
        return nullptr;
    }
}

std::vector<std::uint8_t> ConvEncode(InnerCode code, const std::vector<std::uint8_t>& bits) {
    std::vector<std::uint8_t> out;
    const PunctureTable* t = PunctureOf(code);
    if (!t)
        return out;
    std::vector<std::uint8_t> x, y;
    std::uint32_t state = 0;
    for (std::uint8_t b : bits) {
        // Only the newest seven bits stay in the state; each output is the parity of the tapped
        // bits.
        state = ((state << 1) | (b & 1u)) & 0x7F;
        x.push_back(static_cast<std::uint8_t>(__builtin_parity(state & kTaps171)));
        y.push_back(static_cast<std::uint8_t>(__builtin_parity(state & kTaps133)));
    }
    // A trailing partial period is encoded but not sent: at rate 3/4, ten input bits give three
    // periods, which is twelve output bits.
    for (size_t first = 0; first + t->steps <= bits.size(); first += t->steps)
        for (unsigned i = 0; i < t->sent; ++i) {
            const unsigned e = t->order[i];
            // Odd entries take Y and even ones take X, from step e / 2 of the period.
            out.push_back((e & 1) ? y[first + e / 2] : x[first + e / 2]);
        }
    return out;
}

} // namespace virelm::sim
