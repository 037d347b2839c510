// Label tables of the trellis and 8PSK frame detectors and the 16QAM maps, checked cell by cell against
// an independent angle calculation and the constellations' geometry.
#include "LabelTables8psk.h"
#include "Qam16Maps.h"
#include "TrellisLabels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Sector of the cell with doubled centre (l, h): off the diagonals by the angle in long double (no
// such cell lies near a sector edge); on a diagonal (|l| == |h|) the sector that begins there.
int ReferenceSector(int l, int h) {
    if (std::abs(l) == std::abs(h)) {
        if (l > 0 && h > 0)
            return 1; // 45 degrees
        if (l < 0 && h > 0)
            return 3; // 135
        if (l < 0 && h < 0)
            return 5; // 225
        return 7;     // 315
    }
    const long double pi = 3.141592653589793238462643383279502884L;
    long double deg = std::atan2(static_cast<long double>(h), static_cast<long double>(l)) * 180.0L / pi;
    if (deg < 0)
        deg += 360.0L;
    return static_cast<int>(deg / 45.0L);
}

// Doubled cell centre of a `bits`-bit two's-complement decision.
int Centre2(int v, int bits) {
    const int half = 1 << (bits - 1);
    return 2 * (v >= half ? v - 2 * half : v) + 1;
}

TEST(TrellisLabelTables, EveryCellCarriesItsSectorsLabel) {
    const int table1[8] = {3, 2, 0, 1, 3, 2, 0, 1};
    const int table2[8] = {2, 0, 1, 3, 2, 0, 1, 3};
    const uint8_t* t1 = TrellisLabelTable(1);
    const uint8_t* t2 = TrellisLabelTable(2);
    int diagonal = 0;
    for (int h = 0; h < 128; ++h)
        for (int l = 0; l < 128; ++l) {
            const int k = ReferenceSector(Centre2(l, 7), Centre2(h, 7));
            diagonal += std::abs(Centre2(l, 7)) == std::abs(Centre2(h, 7));
            ASSERT_EQ(t1[h << 7 | l], table1[k]) << "H " << h << " L " << l;
            ASSERT_EQ(t2[h << 7 | l], table2[k]) << "H " << h << " L " << l;
        }
    EXPECT_EQ(diagonal, 2 * 128); // both diagonals cross every row once
}

TEST(TrellisLabelTables, DiagonalCellsBelongToTheSectorCounterClockwise) {
    // (H, L) decisions whose cell centres lie on the diagonals: 0/0 is (+0.5, +0.5), 127/127 (-0.5, -0.5).
    struct Case {
        int H, L, Label1;
    } cases[] = {
        {0, 0, 2},     // 45 degrees: sector 1
        {5, 5, 2},     // (5.5, 5.5)
        {0, 127, 1},   // (l -0.5, h +0.5): 135 degrees, sector 3
        {127, 127, 2}, // 225 degrees, sector 5
        {127, 0, 1},   // 315 degrees, sector 7
        {63, 63, 2},   // (63.5, 63.5)
        {64, 64, 2},   // (-63.5, -63.5)
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrellisLabelTable(1)[c.H << 7 | c.L], c.Label1) << c.H << "/" << c.L;
    // Just below and above the 45-degree diagonal: sectors 0 and 1.
    EXPECT_EQ(TrellisLabelTable(1)[4 << 7 | 5], 3);
    EXPECT_EQ(TrellisLabelTable(1)[6 << 7 | 5], 2);
}

TEST(LabelTables8psk, EveryCellCarriesItsSectorsLabel) {
    const int gray[8] = {3, 2, 6, 7, 5, 4, 0, 1};
    const int conventional[8] = {6, 2, 3, 7, 5, 1, 0, 4};
    for (int r = 0; r < 8; ++r)
        for (int h = 0; h < 64; ++h)
            for (int l = 0; l < 64; ++l) {
                const int k = ReferenceSector(Centre2(l, 6), Centre2(h, 6));
                ASSERT_EQ(LabelTable8psk(r)[h << 6 | l], gray[(k + r) % 8]) << r << " " << h << " " << l;
                ASSERT_EQ(LabelTable8psk(8 + r)[h << 6 | l], conventional[(k + r) % 8])
                    << r << " " << h << " " << l;
            }
}

TEST(LabelTables8psk, NeighbouringSectorsDifferInOneBit) {
    // Walk the ring of cells just outside the diagonals' crossing points: one per sector, in order.
    const int ring[8][2] = {{10, 3}, {3, 10}, {-4, 10}, {-11, 3}, {-11, -4}, {-4, -11}, {3, -11}, {10, -4}};
    for (int r = 0; r < LabelTables8psk; ++r)
        for (int k = 0; k < 8; ++k) {
            const auto cell = [&](int s) {
                const int l = ring[s][0] & 63, h = ring[s][1] & 63;
                return LabelTable8psk(r)[h << 6 | l];
            };
            const int diff = cell(k) ^ cell((k + 1) % 8);
            EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4) << "table " << r << " sector " << k;
        }
}

// Level of a 2-bit 16QAM decision: +1, +3, -3, -1.
int Level(int v) {
    const int levels[4] = {1, 3, -3, -1};
    return levels[v];
}

int Decision(int level) {
    switch (level) {
    case 1:
        return 0;
    case 3:
        return 1;
    case -3:
        return 2;
    default:
        return 3;
    }
}

void ExpectTurnedTables(const uint8_t (&map)[4][16], const char* name) {
    for (int r = 0; r < 4; ++r)
        for (int index = 0; index < 16; ++index) {
            int x = Level(index & 3), y = Level(index >> 2);
            for (int t = 0; t < r; ++t) { // 90 degrees counter-clockwise
                const int nx = -y;
                y = x;
                x = nx;
            }
            EXPECT_EQ(map[r][index], map[0][Decision(y) << 2 | Decision(x)])
                << name << " table " << r << " index " << index;
        }
}

TEST(Qam16Maps, EachTableIsTableZeroOnThePointTurnedByItsQuarterTurns) {
    ExpectTurnedTables(Qam16MapEn300744, "EN 300 744");
    ExpectTurnedTables(Qam16MapAha, "AHA");
}

TEST(Qam16Maps, EachTableIsAPermutationOfTheSixteenLabels) {
    for (const auto* map : {&Qam16MapEn300744, &Qam16MapAha})
        for (int r = 0; r < 4; ++r) {
            int seen = 0;
            for (int i = 0; i < 16; ++i)
                seen |= 1 << (*map)[r][i];
            EXPECT_EQ(seen, 0xFFFF);
        }
}

TEST(Qam16Maps, En300744TableZeroIsTheStandardsMapping) {
    // EN 300 744 16-QAM: y0 = 1 for negative I, y1 = 1 for negative Q, y2 = 1 for |I| = 1, y3 = 1 for |Q| =
    // 1; the label is y0 y1 y2 y3, y0 first. L is I (horizontal), H is Q (vertical).
    for (int index = 0; index < 16; ++index) {
        const int i = Level(index & 3), q = Level(index >> 2);
        const int y0 = i < 0, y1 = q < 0, y2 = std::abs(i) == 1, y3 = std::abs(q) == 1;
        EXPECT_EQ(Qam16MapEn300744[0][index], y0 << 3 | y1 << 2 | y2 << 1 | y3) << index;
    }
}

} // namespace
