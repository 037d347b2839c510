// The capture-rate decision of the displays that watch the channel's clock rate.
#include "CaptureRate.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct TRateCase {
    const char* Name;
    std::uint8_t Kind;
    TCaptureWindow Window;
    double Clock;   // kHz
    bool Pause;     // capture tick
    int IntervalMs; // while running
    bool Resumes;   // slow-rate tick
};

constexpr auto S = TCaptureWindow::Spectrum;
constexpr auto C = TCaptureWindow::Constellation;
constexpr auto H = TCaptureWindow::Histogram;

const TRateCase Cases[] = {
    // Spectrum: 150 kHz on every board.
    {"spectrum g3 150", 3, S, 150, false, 50, true},
    {"spectrum g3 149", 3, S, 149, true, 50, false},
    {"spectrum g2 150", 2, S, 150, false, 50, true},
    {"spectrum g2 149.9", 2, S, 149.9, true, 50, false},
    {"spectrum g0 1457", 0, S, 1457, false, 50, true},
    // Symbols on generation 3: down to 10 kHz.
    {"constellation g3 149", 3, C, 149, false, 50, true},
    {"constellation g3 10", 3, C, 10, false, 50, true},
    {"histogram g3 9.99", 3, H, 9.99, true, 50, false},
    // Symbols on other boards: 50 ms from 300, 80 ms from 200, strict resume above 200.
    {"constellation g2 300", 2, C, 300, false, 50, true},
    {"constellation g2 299", 2, C, 299, false, 80, true},
    {"histogram g2 250", 2, H, 250, false, 80, true},
    {"histogram g2 200", 2, H, 200, false, 80, false},
    {"constellation g2 199", 2, C, 199, true, 50, false},
    {"histogram g0 10", 0, H, 10, true, 50, false},
    // A rate that is no number never captures.
    {"spectrum nan", 3, S, std::nan(""), true, 50, false},
    {"histogram nan", 2, H, std::nan(""), true, 50, false},
};

class CaptureRateTable : public ::testing::TestWithParam<TRateCase> {};

} // namespace

TEST_P(CaptureRateTable, DecidesIntervalPauseAndResume) {
    const TRateCase& c = GetParam();
    const TCaptureRate rate = CheckCaptureRate(c.Kind, c.Window, c.Clock);
    EXPECT_EQ(rate.Pause, c.Pause);
    if (!c.Pause) {
        EXPECT_EQ(rate.IntervalMs, c.IntervalMs);
    }
    EXPECT_EQ(CaptureResumes(c.Kind, c.Window, c.Clock), c.Resumes);
}

INSTANTIATE_TEST_SUITE_P(Table, CaptureRateTable, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return testsupport::IndexedName(info, info.param.Name); });
