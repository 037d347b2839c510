// Peak searches of the spectrum window: any range, however far zoomed, stays inside the arrays.
#include "SpectrumPeaks.h"

#include "CaseName.h"

#include <gtest/gtest.h>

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
