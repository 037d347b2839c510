/*
 * Table tests for the platform number-text functions. FormatFloat writes a double in general
 * format, with at most 15 significant digits and the caller's decimal separator. FormatSingle
 * writes the shortest text that reads back as the same float. ParseFloat accepts only the
 * separator it is given and returns nullopt for any text it cannot take whole. ParseInt reads a
 * signed 32-bit decimal or prefixed hex value. Each formatting case is checked with ',' and again
 * with every comma turned into '.', so one expected string covers both separators.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CaseName.h"
#include "platform/NumberText.h"

using platform::FormatFloat;
using platform::ParseFloat;
using platform::ParseInt;

namespace {

struct FormatCase {
    double value;
    const char* comma; // with ',' as separator; the '.' form is the same with '.'
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.comma;
}

class FormatFloatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, GeneralFormatWith15Digits) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(c.value, U','), c.comma);
    // No expected text here contains a comma other than the separator, so swapping every ',' gives
    // the '.' form.
    std::string point = c.comma;
    for (char& ch : point)
        if (ch == ',')
            ch = '.';
    EXPECT_EQ(FormatFloat(c.value, U'.'), point);
}

// Values are rounded to 15 significant digits, so 2/3 ends in ...667 and 999999999999999.9 becomes
// 1E15. Plain notation runs from 0.00001 up to 15 integer digits. Below 0.00001, or from 1E15 up,
// an exponent without '+' and without leading zeros is used, as in 1234567890123456 giving
// 1,23456789012346E15. Trailing zeros are dropped, so 0.30000000000000004 prints as 0,3.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatFloatTest,
    ::testing::Values(FormatCase{70000, "70000"}, FormatCase{0.1, "0,1"}, FormatCase{1000000, "1000000"},
                      FormatCase{1000, "1000"}, FormatCase{0, "0"}, FormatCase{-2.5, "-2,5"},
                      FormatCase{1.0 / 3.0, "0,333333333333333"}, FormatCase{2.0 / 3.0, "0,666666666666667"},
                      FormatCase{static_cast<double>(0.1f), "0,100000001490116"},
                      FormatCase{186666667.0, "186666667"}, FormatCase{1140000.5, "1140000,5"},
                      FormatCase{0.0001, "0,0001"}, FormatCase{0.00012345, "0,00012345"},
                      // Scientific only below 0.00001: the boundary and its neighbours.
                      FormatCase{0.00001, "0,00001"}, FormatCase{-0.00001, "-0,00001"},
                      FormatCase{0.00005, "0,00005"}, FormatCase{0.000012345, "0,000012345"},
                      FormatCase{0.0000999999999999999, "0,0000999999999999999"},
                      FormatCase{9.99999999999999e-6, "9,99999999999999E-6"},
                      FormatCase{9.999999999999999e-6, "0,00001"}, // 15 digits round it up to 1E-5
                      FormatCase{0.0000099999, "9,9999E-6"}, FormatCase{0.000009, "9E-6"},
                      FormatCase{-0.000009, "-9E-6"}, FormatCase{1.5e-7, "1,5E-7"},
                      FormatCase{-3e-12, "-3E-12"}, FormatCase{123456789012345.0, "123456789012345"},
                      FormatCase{999999999999999.0, "999999999999999"}, FormatCase{1e15, "1E15"},
                      FormatCase{1234567890123456.0, "1,23456789012346E15"},
                      FormatCase{999999999999999.9, "1E15"}, FormatCase{1e300, "1E300"},
                      FormatCase{0.30000000000000004, "0,3"}),
    [](const auto& info) { return testsupport::IndexedName(info, info.param.comma); });

TEST(FormatFloat, SpecialValues) {
    // Special values are written in upper case with no separator involved.
    EXPECT_EQ(FormatFloat(std::numeric_limits<double>::quiet_NaN(), U','), "NAN");
    EXPECT_EQ(FormatFloat(std::numeric_limits<double>::infinity(), U','), "INF");
    EXPECT_EQ(FormatFloat(-std::numeric_limits<double>::infinity(), U','), "-INF");
}

// A float shows the shortest decimal that reads back as the same float, not its double digits.
TEST(FormatSingle, ShortestDecimalOfTheFloat) {
    // Unlike FormatFloat of the widened value (0,100000001490116), FormatSingle gives 0,1. The
    // switch to an exponent still happens below 1E-5.
    EXPECT_EQ(platform::FormatSingle(0.1f, U','), "0,1");
    EXPECT_EQ(platform::FormatSingle(-12.7f, U'.'), "-12.7");
    EXPECT_EQ(platform::FormatSingle(3.0f, U','), "3");
    EXPECT_EQ(platform::FormatSingle(1e-5f, U','), "0,00001");
    EXPECT_EQ(platform::FormatSingle(5e-6f, U','), "5E-6");
    EXPECT_EQ(platform::FormatSingle(16777216.0f, U','), "16777216");
    EXPECT_EQ(platform::FormatSingle(std::numeric_limits<float>::infinity(), U','), "INF");
}

TEST(FormatFloat, OtherSeparatorCharacter) {
    EXPECT_EQ(FormatFloat(1.25, U'\u066B'), "1\u066B25");
    EXPECT_EQ(ParseFloat("1\u066B25", U'\u066B'), 1.25);
}

TEST(FormatFloat, RoundTripsThroughTheParserTo15Digits) {
    for (double v : {70000.123, 0.1, 1e-9, 123.456e20, 950000.000001, 2150000.0, 3.14159265358979}) {
        auto back = ParseFloat(FormatFloat(v, U','), U',');
        ASSERT_TRUE(back) << v;
        // The tolerance is relative, 1e-14 of the value, since only 15 significant digits are
        // written.
        EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14) << v;
    }
}

struct ParseCase {
    const char* text;
    char32_t separator;
    // nullopt means the text must be rejected.
    std::optional<double> expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " with '" << static_cast<char>(c.separator) << "' -> "
        << ::testing::PrintToString(c.expected);
}

class ParseFloatTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFloatTest, AcceptsOnlyTheGivenSeparator) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseFloat(c.text, c.separator), c.expected) << c.text;
}

// Blanks around the number and a leading sign are accepted. Digits may be missing on one side of
// the separator but not on both. An exponent takes 'E' or 'e' with an optional sign and needs
// digits. Underflow (1E-400) gives 0, while overflow (1E400) is rejected. So are the wrong
// separator, a second separator, digit groups, inf, nan, hex and unit suffixes.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseFloatTest,
    ::testing::Values(ParseCase{"0,25", U',', 0.25}, ParseCase{"0,25", U'.', std::nullopt},
                      ParseCase{"0.25", U'.', 0.25}, ParseCase{"0.25", U',', std::nullopt},
                      ParseCase{"70000", U',', 70000.0}, ParseCase{"70000", U'.', 70000.0},
                      ParseCase{" 1,5 ", U',', 1.5}, ParseCase{"-0,5", U',', -0.5},
                      ParseCase{"+2", U',', 2.0}, ParseCase{",5", U',', 0.5}, ParseCase{"5,", U',', 5.0},
                      ParseCase{"1E5", U',', 1e5}, ParseCase{"1,5e-3", U',', 1.5e-3},
                      ParseCase{"2E+2", U',', 200.0}, ParseCase{"1E-400", U',', 0.0},
                      ParseCase{"", U',', std::nullopt}, ParseCase{" ", U',', std::nullopt},
                      ParseCase{",", U',', std::nullopt}, ParseCase{"-", U',', std::nullopt},
                      ParseCase{"1,2,3", U',', std::nullopt}, ParseCase{"1 000", U',', std::nullopt},
                      ParseCase{"abc", U',', std::nullopt}, ParseCase{"1e", U',', std::nullopt},
                      ParseCase{"1e+", U',', std::nullopt}, ParseCase{"1E400", U',', std::nullopt},
                      ParseCase{"inf", U',', std::nullopt}, ParseCase{"nan", U',', std::nullopt},
                      ParseCase{"0x10", U',', std::nullopt}, ParseCase{"12kHz", U',', std::nullopt}),
    [](const auto& info) {
        // The suffix keeps names apart when the same text is tested with both separators.
        return testsupport::IndexedName(info, std::string(info.param.text) +
                                                  (info.param.separator == U',' ? "_comma" : "_point"));
    });

TEST(ParseFloat, IsCorrectlyRounded) {
    // The nearest double, as the compiler reads the same literal.
    EXPECT_EQ(ParseFloat("0,1", U','), 0.1);
    EXPECT_EQ(ParseFloat("1140000,123456", U','), 1140000.123456);
    // The smallest normal double checks the rounding right at that edge.
    EXPECT_EQ(ParseFloat("2,2250738585072014E-308", U','), 2.2250738585072014e-308);
}

struct IntCase {
    const char* text;
    std::optional<int32_t> expected;
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " -> " << ::testing::PrintToString(c.expected);
}

class ParseIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseIntTest, Signed32Bit) {
    EXPECT_EQ(ParseInt(GetParam().text), GetParam().expected) << GetParam().text;
}

// Leading blanks and a sign are accepted, but trailing blanks are not: "  12" gives 12 while "12 "
// is rejected. Decimal text must fit int32. Hex needs '$' or 0x/0X and may fill all 32 bits as a
// pattern, so $80000000 gives INT32_MIN. A minus before the prefix negates the value, so -$10
// gives -16. Bare hex digits such as FF are rejected.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseIntTest,
    ::testing::Values(IntCase{"0", 0}, IntCase{"258", 258}, IntCase{"-1", -1}, IntCase{"+7", 7},
                      IntCase{"  12", 12}, IntCase{"007", 7}, IntCase{"2147483647", INT32_MAX},
                      IntCase{"-2147483648", INT32_MIN}, IntCase{"2147483648", std::nullopt},
                      IntCase{"-2147483649", std::nullopt}, IntCase{"99999999999999999999", std::nullopt},
                      IntCase{"$ff", 255}, IntCase{"0XFF", 255}, IntCase{"$80000000", INT32_MIN},
                      IntCase{"$100000000", std::nullopt}, IntCase{"-$10", -16}, IntCase{"12 ", std::nullopt},
                      IntCase{"1.0", std::nullopt}, IntCase{"", std::nullopt}, IntCase{"$", std::nullopt},
                      IntCase{"0x", std::nullopt}, IntCase{"-", std::nullopt}, IntCase{"1e3", std::nullopt},
                      IntCase{"FF", std::nullopt}),
    [](const auto& info) { return testsupport::IndexedName(info, info.param.text); });

// FormatInt writes plain signed decimal, so the int32 made from 4294967295u prints as -1.
TEST(FormatInt, SignedDecimal) {
    EXPECT_EQ(platform::FormatInt(static_cast<int32_t>(4294967295u)), "-1");
    EXPECT_EQ(platform::FormatInt(INT32_MIN), "-2147483648");
    EXPECT_EQ(platform::FormatInt(4032), "4032");
}

} // namespace
