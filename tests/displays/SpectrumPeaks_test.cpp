// Peak searches of the spectrum window: any range, however far zoomed, stays inside the arrays;
// the clock's pair of lines is found about the carrier line wherever it stands.
#include "SpectrumPeaks.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr std::uint32_t N = 1024;
constexpr float Step = 2.0f; // kHz per bin: the span is -1024 .. +1022 kHz

// A flat spectrum with lines at the given signed bins and levels.
std::vector<float> Lines(std::initializer_list<std::pair<int, float>> lines) {
    std::vector<float> v(N, -80.0f);
    for (auto [bin, level] : lines)
        v[static_cast<std::size_t>((bin + static_cast<int>(N)) % static_cast<int>(N))] = level;
    return v;
}

struct TPeakCase {
    const char* Name;
    float F1, F2;   // kHz
    float Expected; // kHz
};

// Lines: +100 bins (-10 dB), -300 bins (-5 dB), +500 bins (-20 dB), -511 bins (-30 dB).
const TPeakCase PeakCases[] = {
    {"whole span", -1024, 1024, -600},
    {"through zero", -100, 300, 200},
    {"positive half only", 300, 1022, 1000},
    {"negative half only", -1024, -700, -1022},
    {"reversed range", 1022, 300, 1000},
    {"zoomed far out", -1e6f, 1e6f, -600},
    {"far beyond the right edge", 5000, 9000, 1022},
    {"far beyond the left edge", -9000, -5000, -1024},
    {"single bin", 200, 200, 200},
    {"outer 40 percent left", -1024, -1024 + 0.4f * 2046, -600},
    {"outer edge only", -1024, -900, -1022},
};

class PeakSearch : public ::testing::TestWithParam<TPeakCase> {};

} // namespace

TEST_P(PeakSearch, FindsTheStrongestBinInTheRange) {
    const auto v = Lines({{100, -10}, {-300, -5}, {500, -20}, {-511, -30}});
    const TPeakCase& c = GetParam();
    // A flat stretch gives its first bin; the outer edges of the span are bins -512 and 511.
    EXPECT_FLOAT_EQ(FindPeakFreq(v.data(), N, Step, c.F1, c.F2), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PeakSearch, ::testing::ValuesIn(PeakCases),
                         [](const auto& info) { return testsupport::IndexedName(info, info.param.Name); });

TEST(PeakSearchEdges, TieGoesToTheFirstBinAndBadInputsGiveZero) {
    auto v = Lines({{10, -10}, {20, -10}});
    EXPECT_FLOAT_EQ(FindPeakFreq(v.data(), N, Step, 0, 100), 20.0f);
    // Through zero with equal lines on both sides: the negative one (the second compared) wins.
    v = Lines({{10, -10}, {-10, -10}});
    EXPECT_FLOAT_EQ(FindPeakFreq(v.data(), N, Step, -100, 100), -20.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(FindPeakFreq(v.data(), N, 0.0f, -100, 100), 0.0f);
    EXPECT_EQ(FindPeakFreq(v.data(), N, nan, -100, 100), 0.0f);
    EXPECT_EQ(FindPeakFreq(v.data(), N, Step, nan, 100), 0.0f);
    EXPECT_EQ(FindPeakFreq(v.data(), 0, Step, -100, 100), 0.0f);
}

// The nearest signed bin, held within -N/2 .. N/2 - 1: both edges of the drawn span.
TEST(SpanBins, NearestBinHeldWithinTheDrawnSpan) {
    EXPECT_EQ(SpanBin(1024, 2.0f, 0.9), 0);
    EXPECT_EQ(SpanBin(1024, 2.0f, 3.1), 2);
    EXPECT_EQ(SpanBin(1024, 2.0f, -1024.0), -512); // the lower edge: -N/2
    EXPECT_EQ(SpanBin(1024, 2.0f, 1024.0), 511);   // +N/2 folds onto -N/2, held at N/2 - 1
    EXPECT_EQ(SpanBin(1024, 2.0f, -1e9), -512);
    EXPECT_EQ(SpanBin(1023, 2.0f, 1e9), 511); // odd N: -511 .. 511
    EXPECT_EQ(SpanBin(1024, 0.0f, 10.0), 0);
    EXPECT_EQ(SpanBin(0, 2.0f, 10.0), 0);
}

// The clock's pair of lines about the carrier line ------------------------------------------------

namespace {

constexpr float Half = Step * N / 2;    // half the span, kHz: the widest half view
constexpr float FullBand = 0.8f * Half; // 40 % of the widest view
constexpr float Rise = 12;              // dB above the median

// A floor of -80 dB with a ripple of +-1.5 dB (median -80), lines at signed bins relative to
// bin 0 with their levels; each line's neighbours 6 dB below it, as a windowed line's main lobe.
std::vector<float> Floor(const std::vector<std::pair<int, float>>& lines) {
    std::vector<float> v(N);
    for (std::uint32_t k = 0; k < N; ++k)
        v[k] = -80.0f + 0.5f * static_cast<float>(static_cast<int>((k * 37) % 7) - 3);
    const auto at = [&](int bin) -> float& {
        return v[static_cast<std::size_t>(((bin % static_cast<int>(N)) + static_cast<int>(N)) %
                                          static_cast<int>(N))];
    };
    for (auto [bin, level] : lines) {
        at(bin - 1) = std::max(at(bin - 1), level - 6);
        at(bin + 1) = std::max(at(bin + 1), level - 6);
        at(bin) = level;
    }
    return v;
}

struct TClockLinesCase {
    const char* Name;
    std::vector<std::pair<int, float>> Lines; // signed bins, dB; the strongest is the carrier line
    float HalfWidth;                          // kHz
    float Band;                               // kHz
    int Low, High;                            // bins of the pair found (unwrapped); Low > High: none
};

// Carrier lines at -20 dB, clock lines at -50 dB (30 dB above the floor). N = 1024 bins of
// 2 kHz: the span folds over at +-512 bins.
const TClockLinesCase ClockLinesCases[] = {
    {"right clock: one line on the fold", {{0, -20}, {-512, -50}}, Half, FullBand, -512, 512},
    {"right clock, carrier line 25 bins up",
     {{25, -20}, {25 - 512, -50}},
     Half,
     FullBand,
     25 - 512,
     25 + 512},
    {"right clock, carrier line 200 bins down", {{-200, -20}, {312, -50}}, Half, FullBand, -712, 312},
    {"clock set high: both lines inside", {{-40, -20}, {-440, -50}, {360, -50}}, Half, FullBand, -440, 360},
    {"band wraps past the edge", {{300, -20}, {-150, -50}, {750 - 1024, -50}}, Half, FullBand, -150, 750},
    {"one bin of play each side", {{10, -20}, {-290, -50}, {311, -50}}, Half, FullBand, -290, 311},
    {"a stronger lone line is no pair",
     {{0, -20}, {-300, -50}, {300, -50}, {-400, -30}},
     Half,
     FullBand,
     -300,
     300},
    {"of two pairs the stronger",
     {{0, -20}, {-300, -50}, {300, -50}, {-400, -45}, {400, -40}},
     Half,
     FullBand,
     -400,
     400},
    {"zoomed view keeps its pair", {{0, -20}, {-30, -50}, {30, -50}}, 40 * Step, 32 * Step, -30, 30},
    {"noise only", {}, Half, FullBand, 1, 0},
    {"carrier line alone", {{0, -20}}, Half, FullBand, 1, 0},
    {"a line on one side only", {{0, -20}, {300, -50}}, Half, FullBand, 1, 0},
    {"lines asymmetric by five bins", {{0, -20}, {-300, -50}, {305, -50}}, Half, FullBand, 1, 0},
    {"a pair just below the rise", {{0, -20}, {-300, -68.5f}, {300, -68.5f}}, Half, FullBand, 1, 0},
    {"a pair just above the rise", {{0, -20}, {-300, -67.5f}, {300, -67.5f}}, Half, FullBand, -300, 300},
    {"a pair inside the bands' inner end", {{0, -20}, {-40, -50}, {40, -50}}, Half, FullBand, 1, 0},
    {"a pair beyond a zoomed view", {{0, -20}, {-300, -50}, {300, -50}}, 100 * Step, 80 * Step, 1, 0},
};

void PrintTo(const TClockLinesCase& c, std::ostream* os) {
    *os << c.Name;
}

class ClockLines : public ::testing::TestWithParam<TClockLinesCase> {};

} // namespace

TEST_P(ClockLines, FindsThePairSymmetricAboutTheCarrierLine) {
    const TClockLinesCase& c = GetParam();
    const std::vector<float> v = Floor(c.Lines);
    const std::optional<TClockLines> found = FindClockLines(v.data(), N, Step, c.HalfWidth, c.Band, Rise);
    if (c.Low > c.High) {
        EXPECT_FALSE(found) << found->F1 << " " << found->F2;
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_FLOAT_EQ(found->F1, c.Low * Step);
    EXPECT_FLOAT_EQ(found->F2, c.High * Step);
}

INSTANTIATE_TEST_SUITE_P(Spectra, ClockLines, ::testing::ValuesIn(ClockLinesCases),
                         [](const auto& info) { return testsupport::IndexedName(info, info.param.Name); });

// A carrier line whose skirt falls 1 dB a bin on both sides is symmetric about it but no pair of
// lines, however high above the floor.
TEST(ClockLinesSkirt, TheCarrierLinesSlopeIsNoLine) {
    std::vector<float> v = Floor({});
    for (int d = 0; d < 60; ++d) {
        v[static_cast<std::size_t>(d)] = -10.0f - d;
        v[static_cast<std::size_t>(N - d) % N] = -10.0f - d;
    }
    EXPECT_FALSE(FindClockLines(v.data(), N, Step, 40 * Step, 32 * Step, Rise));
}

TEST(ClockLinesInputs, UnusableInputsFindNothing) {
    const std::vector<float> v = Floor({{0, -20}, {-300, -50}, {300, -50}});
    ASSERT_TRUE(FindClockLines(v.data(), N, Step, Half, FullBand, Rise));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(FindClockLines(nullptr, N, Step, Half, FullBand, Rise));
    EXPECT_FALSE(FindClockLines(v.data(), 1, Step, Half, FullBand, Rise));
    EXPECT_FALSE(FindClockLines(v.data(), N, 0.0f, Half, FullBand, Rise));
    EXPECT_FALSE(FindClockLines(v.data(), N, nan, Half, FullBand, Rise));
    EXPECT_FALSE(FindClockLines(v.data(), N, Step, nan, FullBand, Rise));
    EXPECT_FALSE(FindClockLines(v.data(), N, Step, Half, inf, Rise));
    EXPECT_FALSE(FindClockLines(v.data(), N, Step, Half, FullBand, nan));
    EXPECT_FALSE(FindClockLines(v.data(), N, Step, -Half, FullBand, Rise));
    // A view zoomed out beyond the span searches no further than its edge.
    const std::optional<TClockLines> wide = FindClockLines(v.data(), N, Step, 1e9f, 0.8e9f, Rise);
    ASSERT_TRUE(wide);
    EXPECT_FLOAT_EQ(wide->F1, -300 * Step);
    EXPECT_FLOAT_EQ(wide->F2, 300 * Step);
}

// Where no line stands out no pair is found, whatever the median and the least rise: a silent
// spectrum of -inf dB, a flat one with any rise admitted, and spans too short to hold a line
// beyond the carrier line's main lobe.
TEST(ClockLinesInputs, NoPairWhereNoLineStandsOut) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> silent(N, -inf);
    EXPECT_FALSE(FindClockLines(silent.data(), N, Step, Half, FullBand, Rise));
    const std::vector<float> flat(N, -80.0f);
    EXPECT_FALSE(FindClockLines(flat.data(), N, Step, Half, FullBand, -inf));
    for (std::uint32_t n : {2u, 4u, 6u, 7u}) {
        std::vector<float> tiny(n, -80.0f);
        tiny[0] = -20;
        tiny[n / 2] = -50;
        EXPECT_FALSE(FindClockLines(tiny.data(), n, 1.0f, static_cast<float>(n), static_cast<float>(n), Rise))
            << n;
    }
}

TEST(LocalMax, SearchesFiveHundredPointsEachSideWithinTheDrawnPoints) {
    std::vector<double> p(3000, -50.0);
    p[100] = -10;
    p[1200] = -3;
    p[2999] = -20;
    const struct {
        std::int64_t Index;
        double Expected; // position * step
    } cases[] = {
        {0, 100 * 0.5},      // window 0..500
        {650, 150 * 0.5},    // window 150..1150: flat, its first point
        {700, 1200 * 0.5},   // window 200..1200 holds the line at 1200
        {2600, 2999 * 0.5},  // window 2100..2999 (held at the end)
        {-40, 100 * 0.5},    // an index left of the spectrum is held at 0
        {99999, 2999 * 0.5}, // and one right of it at the last point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        EXPECT_DOUBLE_EQ(FindLocalMax(p.data(), 3000, c.Index, 0.5f), c.Expected);
    }
    EXPECT_EQ(FindLocalMax(p.data(), 0, 10, 0.5f), 0.0);
}
