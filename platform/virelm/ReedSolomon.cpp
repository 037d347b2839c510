/*
 * Reed-Solomon parity over GF(256). A field built once on first use holds exponent and logarithm
 * tables for the primitive polynomial 0x11D and the generator polynomial with roots a^0 .. a^15.
 * Encode divides the information bytes by that generator and writes the remainder as parity.
 */
#include "ReedSolomon.h"

#include <array>
#include <cstring>

namespace virelm::sim {

namespace {

struct Field {
    std::array<std::uint8_t, 512> exp{};
    std::array<int, 256> log{};
    std::array<std::uint8_t, ReedSolomon204::kParity + 1> gen{}; // gen[i]: coefficient of x^i

    Field() {
        unsigned v = 1;
        for (int i = 0; i < 255; ++i) {
            // The exponent table is stored twice, so a sum of two logarithms, at most 508, needs
            // no reduction mod 255.
            exp[i] = exp[i + 255] = static_cast<std::uint8_t>(v);
            log[v] = i;
            v <<= 1;
            // Past 8 bits the value is reduced by x^8 + x^4 + x^3 + x^2 + 1.
            if (v & 0x100)
                v ^= 0x11D;
        }
        gen[0] = 1;
        for (unsigned r = 0; r < ReedSolomon204::kParity; ++r) {
            // gen *= (x + a^r)
            for (unsigned i = r + 1; i > 0; --i)
                gen[i] = static_cast<std::uint8_t>(gen[i - 1] ^ mul(gen[i], exp[r]));
            // Coefficients are updated from the top down so that each uses gen[i - 1] from before
            // this factor.
            gen[0] = mul(gen[0], exp[r]);
        }
    }
    std::uint8_t mul(std::uint8_t a, std::uint8_t b) const {
        return (a == 0 || b == 0) ? 0 : exp[log[a] + log[b]];
    }
};

const Field& GF() {
    // A function-local static builds the tables on the first call and reuses them afterwards.
    static const Field f;
    return f;
}

} // namespace

void ReedSolomon204::Encode(const std::uint8_t* info, std::uint8_t* parity) {
    const Field& f = GF();
    // Remainder of info(x) x^16 by gen(x); reg[0] holds the highest power.
    std::uint8_t reg[kParity];
    std::memset(reg, 0, sizeof reg);
    for (unsigned i = 0; i < kK; ++i) {
        // The feedback is the next information byte plus the register's top coefficient; it is
        // multiplied by the generator's coefficients as the register shifts toward reg[0].
        const std::uint8_t fb = static_cast<std::uint8_t>(info[i] ^ reg[0]);
        for (unsigned j = 0; j + 1 < kParity; ++j)
            reg[j] = static_cast<std::uint8_t>(reg[j + 1] ^ f.mul(fb, f.gen[kParity - 1 - j]));
        reg[kParity - 1] = f.mul(fb, f.gen[0]);
    }
    // Parity bytes come out highest power first, the order in which they follow the information.
    std::memcpy(parity, reg, kParity);
}

} // namespace virelm::sim
