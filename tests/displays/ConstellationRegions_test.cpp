// Decision regions, region statistics and the signal-to-noise figure of the constellation, and
// its drawing geometry.
#include "CaseName.h"
#include "ConstellationGeometry.h"
#include "ConstellationRegions.h"
#include "ConstellationStats.h"
#include "SoftSymbolReader.h"
#include "SoftSymbolWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using constellation::DecisionRegion;
using constellation::GridUnit;

TEST(ConstellationRegions, CasesOfTheRules) {
    struct Case {
        int mod, i, q, region;
    } cases[] = {
        {0, 0, 0, 1},           {0, -1, 500, 0},      // BPSK: I = 0 is region 1
        {1, -5, 0, 0},          {1, 0, 1, 3},         // QPSK
        {2, 100, -100, 2},      {1, -100, 100, 1},    // offset QPSK as QPSK
        {7, 20000, -30000, 45},                       // 64 points: 32 + 8 + 4 + 1
        {5, -20000, 0, 2},      {5, 3000, 9000, 1},   // 8QAM
        {5, 20000, 0, 5},       {5, -3000, -9000, 6}, // 8QAM
        {5, 3000, 8185, -1},    {5, 0, 0, -1},        // 8QAM boundaries: no region
        {4, 20000, 20000, 1},   {4, -5000, 5000, 8},  // 16QAM, upper half as given
        {3, 1000, 2000, 0},     {3, 2000, 1000, 1},   // 8PSK first quadrant
        {3, -1000, 2000, 2},    {3, -2000, 1000, 3},  // second
        {3, -2000, -1000, 4},   {3, -1000, -2000, 5}, // third
        {3, 1000, -2000, 7},    {3, 2000, -1000, 6},  // fourth
        {3, 1000, 1000, -1},    {3, 0, 500, -1},      // diagonal, axis: no region
        {6, 100, 100, -1},      {8, 100, 100, -1},    // no rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mod " << c.mod << " (" << c.i << ", " << c.q << ")");
        EXPECT_EQ(DecisionRegion(static_cast<std::uint8_t>(c.mod), c.i, c.q), c.region);
    }
}

TEST(ConstellationRegions, SixteenQamEverySymbolGoesToItsNearestPoint) {
    const int F = GridUnit;
    const int levels[4] = {-3 * F, -F, F, 3 * F};
    // The sixteen points fall into sixteen distinct slots 0..15.
    std::set<int> slots;
    for (int a : levels)
        for (int b : levels)
            slots.insert(DecisionRegion(4, a, b));
    EXPECT_EQ(slots.size(), 16u);
    EXPECT_EQ(*slots.begin(), 0);
    EXPECT_EQ(*slots.rbegin(), 15);
    // Any symbol (also beyond the outer points) shares the slot of its nearest point.
    for (int i = -32768; i < 32768; i += 997) {
        for (int q = -32768; q < 32768; q += 1009) {
            int best = 0;
            double bestD = 1e300;
            for (int a : levels)
                for (int b : levels) {
                    const double d = double(i - a) * (i - a) + double(q - b) * (q - b);
                    if (d < bestD) {
                        bestD = d;
                        best = DecisionRegion(4, a, b);
                    }
                }
            ASSERT_EQ(DecisionRegion(4, i, q), best) << i << ", " << q;
        }
    }
}

TEST(ConstellationRegions, PointsAndBitsPerIndex) {
    const int points[] = {2, 4, 4, 8, 16, 8, 32, 64, 0};
    const int bits[] = {1, 2, 2, 3, 4, 3, 5, 6, 0};
    for (int m = 0; m < 9; ++m) {
        EXPECT_EQ(constellation::PointCount(static_cast<std::uint8_t>(m)), points[m]) << m;
        EXPECT_EQ(constellation::BitsPerSymbol(static_cast<std::uint8_t>(m)), bits[m]) << m;
    }
}

TEST(ConstellationStats, EmptyAndSingleSymbolRegionsGiveNoAbsurdFigure) {
    TConstellationStats stats;
    EXPECT_DOUBLE_EQ(stats.Figure(1), 1.0); // before any symbol: 0 dB
    stats.BeginBlock(1);
    stats.AddSymbol(20000, 20000); // one symbol: no variance yet
    EXPECT_DOUBLE_EQ(stats.Ratio(3), 1.0);
    EXPECT_DOUBLE_EQ(stats.Figure(1), 1.0);
    // Two identical symbols: no noise measured, the ratio stays finite (quantisation floor).
    stats.AddSymbol(20000, 20000);
    EXPECT_TRUE(std::isfinite(stats.Ratio(3)));
    EXPECT_LT(10 * std::log10(stats.Figure(1)), 100.0);
}

TEST(ConstellationStats, RunningMeanAndVarianceAgainstTheDirectSums) {
    // The variance of the recurrence is the mean of the squared deviations of each value from
    // the mean of the values up to it: (1/n) sum_k (x_k - mean(x_1..x_k))^2.
    TConstellationStats stats;
    const double xs[] = {1000, 1300, 700, 1100, 900, 1250};
    const double ys[] = {-200, 100, 0, -50, 300, -150};
    double sumI = 0, sumQ = 0, devI = 0, devQ = 0;
    for (int k = 0; k < 6; ++k) {
        stats.Add(9, xs[k], ys[k]);
        sumI += xs[k];
        sumQ += ys[k];
        devI += (xs[k] - sumI / (k + 1)) * (xs[k] - sumI / (k + 1));
        devQ += (ys[k] - sumQ / (k + 1)) * (ys[k] - sumQ / (k + 1));
    }
    const double mi = sumI / 6, mq = sumQ / 6, vi = devI / 6, vq = devQ / 6;
    EXPECT_EQ(stats.Count(9), 6);
    EXPECT_NEAR(stats.MeanI(9), mi, 1e-9);
    EXPECT_NEAR(stats.MeanQ(9), mq, 1e-9);
    EXPECT_NEAR(stats.VarI(9), vi, 1e-6);
    EXPECT_NEAR(stats.VarQ(9), vq, 1e-6);
    EXPECT_NEAR(stats.Ratio(9), (mi * mi + mq * mq) / (vi + vq), 1e-9);
    // Two values a and b: the deviation of b from the new mean is (b - a) / 2, halved again.
    TConstellationStats two;
    two.Add(0, 10240, 0);
    two.Add(0, 15360, 0);
    EXPECT_DOUBLE_EQ(two.VarI(0), 2560.0 * 2560.0 / 2);
    stats.Reset();
    EXPECT_EQ(stats.Count(9), 0);
}

TEST(ConstellationStats, SymbolWithoutRegionJoinsThePreviousOneOfItsBlock) {
    TConstellationStats stats;
    stats.BeginBlock(3);
    EXPECT_EQ(stats.AddSymbol(1000, 1000), -1); // first of the block on a diagonal: not counted
    EXPECT_EQ(stats.AddSymbol(2000, 1000), 1);
    EXPECT_EQ(stats.AddSymbol(1000, 1000), 1);
    EXPECT_EQ(stats.Count(1), 2);
    stats.BeginBlock(3);
    EXPECT_EQ(stats.AddSymbol(0, 700), -1); // a new block forgets the previous region
}

// The figure on synthetic signals at known signal-to-noise ratios (Es/N0, seeded noise).
struct FigureCase {
    const char* name;
    int mod;
    double snrDb;
};

class ConstellationFigure : public ::testing::TestWithParam<FigureCase> {};

TEST_P(ConstellationFigure, WithinAFewTenthsOfTheTrueRatio) {
    const FigureCase& c = GetParam();
    softwords::Source source(c.mod, c.snrDb, 20261217u + static_cast<unsigned>(c.mod));
    TConstellationStats stats;
    // A second of blocks as the window counts them between two resets: 20 blocks of 256 symbols.
    for (int b = 0; b < 20; ++b) {
        const auto block = source.Block(256);
        stats.BeginBlock(static_cast<std::uint8_t>(c.mod));
        TSoftSymbolReader reader(block.data(), static_cast<std::uint32_t>(block.size()), true);
        TSoftSymbol s;
        while (reader.Next(c.mod == 2, c.mod == 5, s))
            stats.AddSymbol(s.I, s.Q);
    }
    const double figureDb = 10 * std::log10(stats.Figure(static_cast<std::uint8_t>(c.mod)));
    EXPECT_NEAR(figureDb, c.snrDb, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Modulations, ConstellationFigure,
                         ::testing::Values(FigureCase{"BPSK_10dB", 0, 10.0}, FigureCase{"BPSK_16dB", 0, 16.0},
                                           FigureCase{"QPSK_12dB", 1, 12.0}, FigureCase{"QPSK_20dB", 1, 20.0},
                                           FigureCase{"OQPSK_12dB", 2, 12.0},
                                           FigureCase{"8QAM_20dB", 5, 20.0}, FigureCase{"8PSK_18dB", 3, 18.0},
                                           FigureCase{"8PSK_24dB", 3, 24.0},
                                           FigureCase{"16QAM_20dB", 4, 20.0},
                                           FigureCase{"16QAM_26dB", 4, 26.0}),
                         [](const auto& info) { return testsupport::NameText(info.param.name); });

TEST(ConstellationGeometry, SquareOf370Pixels) {
    const auto g = TConstellationGeometry::Of(370);
    EXPECT_DOUBLE_EQ(g.Scale, 0.005);
    EXPECT_EQ(g.Center, 185);
    EXPECT_EQ(g.CirclX0, 21);
    EXPECT_EQ(g.CirclX1, 349);
    EXPECT_EQ(g.PixelX(20000), 285);
    EXPECT_EQ(g.PixelY(-20000), 285);
    EXPECT_EQ(g.Grid2, 82);  // round(8185 * 0.005 * 2) = round(81.85)
    EXPECT_EQ(g.Grid4, 164); // round(163.7)
    EXPECT_EQ(g.CrossArm, 176);
}
