// The Reed-Solomon (204,188, t = 8) outer code of EN 300 421: RS(255,239) over GF(256) with the
// field polynomial x^8 + x^4 + x^3 + x^2 + 1, code generator (x + a^0)(x + a^1)...(x + a^15)
// with a = 02h, shortened by 51 leading zero bytes. Systematic: the 188 information bytes, then
// the 16 parity bytes (highest power first).
#pragma once

#include <cstdint>

#include "platform/virelm/virelm.h"

namespace virelm::sim {

class VIRELM_API ReedSolomon204 {
  public:
    static constexpr unsigned kN = 204, kK = 188, kParity = 16;
    // parity: 16 bytes for the 188 bytes at info.
    static void Encode(const std::uint8_t* info, std::uint8_t* parity);
};

} // namespace virelm::sim
