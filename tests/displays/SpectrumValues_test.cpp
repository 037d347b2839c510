// Frequencies as the spectrum window sets them: rounded as shown, held within their ranges.
#include "SpectrumValues.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TRoundCase {
    double Value;
    double Rounded;
    const char* Text;
};

// 11 significant digits, at most 6 decimals, always 6 shown; rounded on the double's exact
// decimal expansion (worked out by hand from its binary digits), half away from zero.
const TRoundCase RoundCases[] = {
    {1010001.953125, 1010001.9531, "1010001.953100"},
    // The double nearest 1010001.95315 is 1010001.95314999995753...: below the half.
    {1010001.95315, 1010001.9531, "1010001.953100"},
    // 47000.0078125 is a double: an exact half at the 7th decimal goes away from zero.
    {47000.0078125, 47000.007813, "47000.007813"},
    {-47000.0078125, -47000.007813, "-47000.007813"},
    // The carry runs through every digit kept.
    {999999.999996, 1000000.0, "1000000.000000"},
    {250.0, 250.0, "250.000000"},
    {2.9, 2.9, "2.900000"},
    {1457.1234567, 1457.123457, "1457.123457"},
    {-0.0000004, 0.0, "0.000000"},
    {95000.123456789, 95000.123457, "95000.123457"},
};

class RoundKHzTable : public ::testing::TestWithParam<TRoundCase> {};

} // namespace

TEST_P(RoundKHzTable, RoundsToElevenDigitsAndSixDecimals) {
    const TRoundCase& c = GetParam();
    const TRoundedKHz r = RoundKHz(c.Value);
    EXPECT_DOUBLE_EQ(r.Value, c.Rounded);
    EXPECT_EQ(r.Text, c.Text);
}

INSTANTIATE_TEST_SUITE_P(Values, RoundKHzTable, ::testing::ValuesIn(RoundCases),
                         [](const auto& info) { return testsupport::IndexedName(info, info.param.Text); });

TEST(SpectrumValues, ClockAndCarrierRanges) {
    EXPECT_EQ(RoundKHz(1.5, U',').Text, "1,500000");
    EXPECT_EQ(RoundKHz(1.5, U'٫').Text, "1٫500000");
    EXPECT_EQ(ClampSpectrClock(0), 2.9);
    EXPECT_EQ(ClampSpectrClock(-5), 2.9);
    EXPECT_EQ(ClampSpectrClock(std::nan("")), 2.9);
    EXPECT_EQ(ClampSpectrClock(700), 700);
    EXPECT_EQ(ClampSpectrClock(1800), 1457);
    const struct {
        std::uint8_t Mode;
        double Typed, Taken;
    } carriers[] = {
        {0, 949999, 950000}, {0, 2150001, 2150000}, {0, 1000000.5, 1000000.5}, {1, 103000, 104000},
        {1, 180000, 176000}, {2, 93400, 93000},     {2, 40000, 47000},         {7, 5, 5}};
    for (const auto& c : carriers)
        EXPECT_EQ(ClampCarrier(c.Mode, c.Typed), c.Taken) << int(c.Mode) << " " << c.Typed;
}
