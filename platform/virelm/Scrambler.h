// The multiplicative (self-synchronising) scrambler of polynomial 1 + x^-3 + x^-20, the V.35
// polynomial: y(k) = x(k) ^ y(k-3) ^ y(k-20); its descrambler x(k) = y(k) ^ y(k-3) ^ y(k-20)
// recovers the data 20 bits after any start.
#pragma once

#include <cstdint>

namespace virelm::sim {

class MultScrambler {
  public:
    // The polynomial as a descrambler's polynomial word: x^20 + x^3 + 1.
    static constexpr std::uint32_t kPolynomial = 0x100009;

    // state: the last 20 line bits, bit 0 = y(k-1) .. bit 19 = y(k-20).
    explicit MultScrambler(std::uint32_t state = 0) : state_(state & 0xFFFFF) {}

    bool scramble(bool x) {
        const bool y = x ^ tap();
        push(y);
        return y;
    }
    bool descramble(bool y) {
        const bool x = y ^ tap();
        push(y);
        return x;
    }
    std::uint32_t state() const { return state_; }

  private:
    bool tap() const { return ((state_ >> 2) ^ (state_ >> 19)) & 1; }
    void push(bool y) { state_ = ((state_ << 1) | (y ? 1u : 0u)) & 0xFFFFF; }
    std::uint32_t state_;
};

} // namespace virelm::sim
