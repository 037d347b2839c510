// Constellation points of each modulation, in units of the board's signed 8-bit soft samples,
// indexed by the symbol's bit label (first coded bit = most significant label bit).
//  BPSK:  0 -> -100, 1 -> +100 on I.
//  QPSK, offset QPSK: label (a, b): I = a ? +71 : -71 (A sample), Q = b ? +71 : -71 (B sample).
//  8PSK:  radius 100 at 22.5 + 45 k degrees, label = Gray code of k.
//  16QAM: I from the upper label pair, Q from the lower, Gray 00 -3, 01 -1, 11 +1, 10 +3, x 32.
//  8QAM:  rows Q = +64 (I = -32, +32), Q = 0 (I = -96, -32, +32, +96), Q = -64 (I = -32, +32).
#pragma once

#include <cstdint>
#include <vector>

#include "StreamSettings.h"

namespace virelm::sim {

struct Point {
    double i;
    double q;
};

class Constellation {
  public:
    static const Constellation& Of(Modulation m);

    unsigned bitsPerSymbol() const { return bits_; }
    const Point& point(std::uint32_t label) const { return points_[label & (points_.size() - 1)]; }
    // Mean symbol energy (8-bit units squared).
    double meanEnergy() const { return energy_; }
    // Label of the point nearest to (i, q).
    std::uint32_t nearest(double i, double q) const;

  private:
    Constellation(unsigned bits, std::vector<Point> points);
    unsigned bits_;
    std::vector<Point> points_;
    double energy_;
};

} // namespace virelm::sim
