// Rounding and little-endian stores of the board's sample words.
#pragma once

#include <cstdint>

namespace virelm::sim {

// v rounded to the nearest integer, halves to even (as std::nearbyint in the default rounding
// mode), for |v| < 2^51; adding and removing 1.5 * 2^52 leaves no fraction in a double.
inline double RoundHalfEven(double v) {
    constexpr double kShift = 6755399441055744.0;
    const double t = v + kShift; // not folded: no fast-math here
    return t - kShift;
}

inline void PutWord(std::uint8_t* p, std::uint32_t w) {
    p[0] = static_cast<std::uint8_t>(w);
    p[1] = static_cast<std::uint8_t>(w >> 8);
    p[2] = static_cast<std::uint8_t>(w >> 16);
    p[3] = static_cast<std::uint8_t>(w >> 24);
}

// v rounded (halves to even) and clipped to a signed 16-bit sample.
inline void PutSample16(std::uint8_t* p, double v) {
    double r = RoundHalfEven(v);
    if (r > 32767)
        r = 32767;
    if (r < -32768)
        r = -32768;
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(r));
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

} // namespace virelm::sim
