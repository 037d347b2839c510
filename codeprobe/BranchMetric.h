// Branch metric of a hard-decision Viterbi step with erasures.
#pragma once

#include <array>
#include <cstdint>

// Row r = e1 + 2*e2 is the expected label (e1, e2); column c = X + 2*MX + 4*Y + 8*MY holds the received
// bits and their presence flags. The entry counts the transmitted bits that disagree with the label:
// MX*(X^e1) + MY*(Y^e2), so a punctured bit costs nothing.
inline constexpr std::array<uint8_t, 64> BranchMetricTable = [] {
    std::array<uint8_t, 64> t{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 16; ++c) {
            const int e1 = r & 1, e2 = r >> 1;
            const int x = c & 1, mx = (c >> 1) & 1, y = (c >> 2) & 1, my = (c >> 3) & 1;
            t[16 * r + c] = static_cast<uint8_t>(mx * (x ^ e1) + my * (y ^ e2));
        }
    return t;
}();

// Column of the received step; every argument is 0 or 1.
constexpr int BranchColumn(uint8_t x, uint8_t mx, uint8_t y, uint8_t my) {
    return (x & 1) | (mx & 1) << 1 | (y & 1) << 2 | (my & 1) << 3;
}
