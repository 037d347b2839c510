// Decision regions of the constellation's signal-to-noise figure, by the main window's
// modulation index (0 BPSK, 1 QPSK, 2 offset QPSK, 3 8PSK, 4 16QAM, 5 8QAM; 6 and 7 have no
// modulation of their own). Sample values are the capture's signed 16-bit soft values. No Qt.
#pragma once

#include <cstdint>

namespace constellation {

// Region slots kept by the statistics.
constexpr int RegionSlots = 64;
// Unit of the 16QAM grid and of the 8QAM and 16QAM regions: a third of round(sqrt(9200) * 256).
constexpr int GridUnit = 8185;

// Points (region slots used) of a modulation index: 2, 4, 4, 8, 16, 8, 32, 64; 0 above 7.
int PointCount(std::uint8_t ModKind) noexcept;
// Bits per symbol: 1, 2, 2, 3, 4, 3, 5, 6; 0 above 7.
int BitsPerSymbol(std::uint8_t ModKind) noexcept;

// Region 0 .. PointCount - 1 of the symbol (I, Q), or -1 when it meets no condition of its rule
// (a point on an axis or diagonal of 8PSK, on a boundary of 8QAM; every symbol of an index
// without a rule: 6 and above 7).
//  2:  1 when I >= 0, else 0.
//  4:  0 or 2 by I < 0 / I >= 0, plus 1 when Q > 0.
//  8PSK: octants between the axes and the diagonals, 0 and 1 in the first quadrant (Q > I: 0),
//        counting on counter-clockwise.
//  8QAM: rows Q > F (0, 1 by the sign of I), Q < -F (6, 7), and the middle row split at -2F,
//        0, 2F (2 .. 5).
//  16QAM: the nearest of the sixteen points (+-F, +-3F): column bands I >= 2F, 0 <= I < 2F,
//        -2F <= I < 0, I < -2F give bases 0, 3, 6, 9; within a band Q >= 2F adds 1, 0 < Q < 2F
//        adds 2, -2F < Q <= 0 adds 0, and Q <= -2F gives 12 + the band's number instead.
//  64: (32 when I >= 0) + (16 when Q > 0) + (8 when |I| > 16384) + (4 when |Q| > 16384)
//      + (2 when ||I| - 16384| > 8192) + (1 when ||Q| - 16384| > 8192).
int DecisionRegion(std::uint8_t ModKind, int I, int Q) noexcept;

} // namespace constellation
