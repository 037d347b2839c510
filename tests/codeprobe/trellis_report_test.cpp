// Pragmatic trellis-coded 8PSK end to end through the program: the exact report.
#include "FixtureGen.h"
#include "FixturePoints.h"
#include "FixtureReport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace fixture;

struct TRow {
    int EighthTurns;
    bool Swap;
};

class TrellisReport : public ::testing::TestWithParam<TRow> {};

// Every row encodes the same bits (seeds 70 and 71), so only the channel differs between rows, and
// the expected report depends on the exchange alone, never on the rotation.
TEST_P(TrellisReport, ProgramWritesTheReport) {
    const TRow& row = GetParam();
    constexpr std::size_t symbols = 131072;
    const TBits u = RandomBits(symbols, 70), v = RandomBits(symbols, 71);
    TPskChannel ch;
    ch.EighthTurns = row.EighthTurns;
    ch.SwapIQ = row.Swap;
    ch.NoiseSigma = 6;
    // The tag is built from the row, e.g. {3, true} gives "trellis_3_swap".
    const std::string tag = "trellis_" + std::to_string(row.EighthTurns) + (row.Swap ? "_swap" : "");
    // Q as the high coordinate is the detector's first orientation (result 1), reported with "инверсия".
    const char* expected = row.Swap ? "Trellis 2/3 \nAB/BA\n" : "Trellis 2/3 \nAB/BA инверсия\n";
    EXPECT_EQ(AnalyseWithProgram(ModulatePsk8(TrellisSectors(u, v), ch, symbols), 3, 0, tag),
              Cp1251Report(expected));
}

std::string RowName(const TRow& r) {
    // Each eighth turn is 45 degrees, so {7, false} is named "Turned315" and {3, true}
    // "Turned135_Swapped".
    return "Turned" + std::to_string(45 * r.EighthTurns) + (r.Swap ? "_Swapped" : "");
}

// GoogleTest prints the parameter in failure messages with this name rather than its raw bytes.
void PrintTo(const TRow& r, std::ostream* os) {
    *os << RowName(r);
}

// Six rows: four rotations without the exchange and two with it.
INSTANTIATE_TEST_SUITE_P(Rotations, TrellisReport,
                         ::testing::Values(TRow{0, false}, TRow{1, false}, TRow{2, false}, TRow{7, false},
                                           TRow{0, true}, TRow{3, true}),
                         [](const auto& info) { return RowName(info.param); });

} // namespace
