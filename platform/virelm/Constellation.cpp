/*
 * Builds each modulation's point table once, as a function-local static, and serves it by
 * reference from Of; point masks the label to the table size and nearest searches every point.
 */
#include "Constellation.h"

#include <cmath>

namespace virelm::sim {

namespace {

std::vector<Point> Psk8() {
    std::vector<Point> p(8);
    for (unsigned k = 0; k < 8; ++k) {
        double a = (22.5 + 45.0 * k) * M_PI / 180.0;
        // Point k is stored under its Gray label k ^ (k >> 1): k = 2 goes to label 3, and k = 3
        // goes to label 2.
        p[k ^ (k >> 1)] = {100.0 * std::cos(a), 100.0 * std::sin(a)};
    }
    return p;
}

std::vector<Point> Qam16() {
    static const double level[4] = {-3, -1, 3, 1}; // Gray pair 00, 01, 10, 11
    std::vector<Point> p(16);
    for (unsigned l = 0; l < 16; ++l)
        p[l] = {32.0 * level[l >> 2], 32.0 * level[l & 3]};
    return p;
}

} // namespace

Constellation::Constellation(unsigned bits, std::vector<Point> points)
    : bits_(bits), points_(std::move(points)) {
    double e = 0;
    for (const Point& p : points_)
        e += p.i * p.i + p.q * p.q;
    // For QPSK, four points of 71² + 71² each give 10082.
    energy_ = e / static_cast<double>(points_.size());
}

const Constellation& Constellation::Of(Modulation m) {
    static const Constellation bpsk(1, {{-100, 0}, {100, 0}});
    static const Constellation qpsk(2, {{-71, -71}, {-71, 71}, {71, -71}, {71, 71}});
    static const Constellation psk8(3, Psk8());
    static const Constellation qam16(4, Qam16());
    static const Constellation qam8(
        3, {{-96, 0}, {-32, 0}, {96, 0}, {32, 0}, {-32, -64}, {-32, 64}, {32, -64}, {32, 64}});
    switch (m) {
    case Modulation::Bpsk:
        return bpsk;
    case Modulation::Qpsk:
    case Modulation::Oqpsk:
        return qpsk;
    case Modulation::Psk8:
        return psk8;
    case Modulation::Qam16:
        return qam16;
    case Modulation::Qam8:
        return qam8;
    }
    // An enum value outside the cases falls back to the QPSK points.
    return qpsk;
}

std::uint32_t Constellation::nearest(double i, double q) const {
    std::uint32_t best = 0;
    double bestD = 1e300;
    for (std::uint32_t l = 0; l < points_.size(); ++l) {
        double di = points_[l].i - i, dq = points_[l].q - q;
        double d = di * di + dq * dq;
        // The strict comparison keeps the lower label when two points are equally near.
        if (d < bestD) {
            bestD = d;
            best = l;
        }
    }
    return best;
}

} // namespace virelm::sim
