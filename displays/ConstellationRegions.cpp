/*
 * Maps one soft symbol (I, Q) to the index of its decision region under each modulation index, and
 * gives each index's point and bit counts. DecisionRegion picks a rule by index, and the helpers
 * return -1 for a symbol that lies on a boundary.
 */
#include "ConstellationRegions.h"

#include <cstdlib>

namespace constellation {

namespace {

constexpr int F = GridUnit;

int Psk8(int I, int Q) noexcept {
    if (I > 0 && Q > 0)
        return Q > I ? 0 : Q < I ? 1 : -1;
    if (I < 0 && Q > 0)
        return I > -Q ? 2 : I < -Q ? 3 : -1;
    if (I < 0 && Q < 0)
        return Q > I ? 4 : Q < I ? 5 : -1;
    if (I > 0 && Q < 0)
        return Q > -I ? 6 : Q < -I ? 7 : -1;
    return -1;
}

int Qam8(int I, int Q) noexcept {
    if (Q > F)
        return I < 0 ? 0 : I > 0 ? 1 : -1;
    if (Q < -F)
        return I < 0 ? 6 : I > 0 ? 7 : -1;
    if (Q > -F && Q < F) {
        if (I < -2 * F)
            return 2;
        if (I > -2 * F && I < 0)
            return 3;
        if (I > 0 && I < 2 * F)
            return 4;
        if (I > 2 * F)
            return 5;
    }
    return -1;
}

int Qam16(int I, int Q) noexcept {
    // Example: I = F, Q = -F gives band 1 and base 3, and neither Q test holds, so the region is
    // 3.
    const int band = I >= 2 * F ? 0 : I >= 0 ? 1 : I >= -2 * F ? 2 : 3;
    if (Q <= -2 * F)
        return 12 + band;
    const int base = 3 * band;
    if (Q >= 2 * F)
        return base + 1;
    if (Q > 0)
        return base + 2;
    return base;
}

int Points64(int I, int Q) noexcept {
    const int ai = std::abs(I), aq = std::abs(Q);
    // Example: I = 20000, Q = -5000 gives 32 + 8 + 1 = 41, the last term from |5000 - 16384| =
    // 11384 > 8192.
    return (I >= 0 ? 32 : 0) + (Q > 0 ? 16 : 0) + (ai > 16384 ? 8 : 0) + (aq > 16384 ? 4 : 0) +
           (std::abs(ai - 16384) > 8192 ? 2 : 0) + (std::abs(aq - 16384) > 8192 ? 1 : 0);
}

} // namespace

int PointCount(std::uint8_t ModKind) noexcept {
    static constexpr int points[8] = {2, 4, 4, 8, 16, 8, 32, 64};
    // Indices 8 to 255 fall outside the table and get 0, so Figure then averages over no slots.
    return ModKind < 8 ? points[ModKind] : 0;
}

int BitsPerSymbol(std::uint8_t ModKind) noexcept {
    static constexpr int bits[8] = {1, 2, 2, 3, 4, 3, 5, 6};
    return ModKind < 8 ? bits[ModKind] : 0;
}

int DecisionRegion(std::uint8_t ModKind, int I, int Q) noexcept {
    switch (ModKind) {
    case 0:
        return I >= 0 ? 1 : 0;
    case 1:
    case 2:
        return (I < 0 ? 0 : 2) + (Q > 0 ? 1 : 0);
    case 3:
        return Psk8(I, Q);
    case 4:
        return Qam16(I, Q);
    case 5:
        return Qam8(I, Q);
    case 7:
        return Points64(I, Q);
    default:
        return -1;
    }
}

} // namespace constellation
