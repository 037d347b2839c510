/*
 * Checks the conversion between CP1251 bytes and UTF-8 and the UTF-8 validity test. A table of
 * bytes is checked in both directions, and then every byte except one is compared with what iconv
 * gives. All 256 bytes must survive a round trip, so the mapping loses nothing. Text that has no
 * CP1251 form, or is not well-formed UTF-8, must turn into '?', and the validity check must refuse
 * overlong forms, surrogates, code points above the Unicode range and cut sequences.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include "platform/Cp1251.h"

using platform::Cp1251ToUtf8;
using platform::IsValidUtf8;
using platform::Utf8ToCp1251;

namespace {

// One byte and the UTF-8 text it must map to, checked in both directions.
struct KnownCase {
    unsigned char byte;
    const char* utf8;
};

void PrintTo(const KnownCase& c, std::ostream* os) {
    *os << "0x" << std::hex << std::uppercase << static_cast<int>(c.byte) << std::dec << " " << c.utf8;
}

class Cp1251KnownTest : public ::testing::TestWithParam<KnownCase> {};

// Code points from the published Windows-1251 table.
TEST_P(Cp1251KnownTest, MapsToItsCodePoint) {
    // The byte goes through char because the converters take std::string.
    const std::string byte(1, static_cast<char>(GetParam().byte));
    EXPECT_EQ(Cp1251ToUtf8(byte), GetParam().utf8);
    EXPECT_EQ(Utf8ToCp1251(GetParam().utf8), byte);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp1251KnownTest,
    ::testing::Values(KnownCase{0x41, "A"}, KnownCase{0xC0, "\u0410"}, KnownCase{0xDF, "\u042F"},
                      KnownCase{0xE0, "\u0430"}, KnownCase{0xFF, "\u044F"}, KnownCase{0xA8, "\u0401"},
                      KnownCase{0xB8, "\u0451"}, KnownCase{0xB9, "\u2116"}, KnownCase{0x88, "\u20AC"},
                      KnownCase{0x80, "\u0402"}, KnownCase{0x96, "\u2013"}, KnownCase{0xAB, "\u00AB"},
                      KnownCase{0xA5, "\u0490"}, KnownCase{0xB4, "\u0491"}, KnownCase{0xA0, "\u00A0"},
                      KnownCase{0xB0, "\u00B0"}, KnownCase{0x98, "\u0098"}),
    [](const auto& info) {
        // The name is "x" and the byte in two upper-case hex digits, so 0xC0 gives "xC0"; the
        // bytes differ, so the names do too.
        static const char* const kHex = "0123456789ABCDEF";
        return std::string("x") + kHex[info.param.byte >> 4] + kHex[info.param.byte & 15];
    });

// Every byte against the C library's converter (0x98 is unassigned there).
TEST(Cp1251, AgreesWithIconvOnEveryByte) {
    // iconv_open reports failure as (iconv_t)-1; without a CP1251 converter in the C library there
    // is nothing to compare against.
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
        // 0x98 is still covered by the table case and by the round trip below.
        if (b == 0x98)
            continue;
        char in[1] = {static_cast<char>(b)};
        // One CP1251 byte maps to a character below U+10000, at most three UTF-8 bytes, so eight
        // bytes are enough.
        char out[8] = {};
        char* inp = in;
        char* outp = out;
        size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1)) << b;
        // outp has moved past the bytes iconv wrote, so [out, outp) is exactly its output.
        EXPECT_EQ(Cp1251ToUtf8(std::string(1, static_cast<char>(b))), std::string(out, outp)) << b;
    }
    iconv_close(cd);
}

TEST(Cp1251, RoundTripsAllBytes) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // The round trip must hold for 0x98 too, so every byte needs a UTF-8 form of its own that maps
    // back to it.
    const std::string utf8 = Cp1251ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1251(utf8), all);
}

TEST(Cp1251, ReportTextBothWays) {
    const std::string text = "Скорость кода 1/2, №5 — ёлка";
    const std::string cp = Utf8ToCp1251(text);
    // The text mixes plain Cyrillic letters with '№', the long dash and 'ё'.
    EXPECT_EQ(cp.size(), 28u); // one byte per character
    EXPECT_EQ(Cp1251ToUtf8(cp), text);
}

// Each bad unit becomes one '?': the four-byte emoji gives a single '?', the overlong pair gives
// two, and after a cut sequence the next byte, '(', is still kept.
TEST(Cp1251, UnmappableAndMalformedBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1251("a\u4E2Db"), "a?b");       // not in the code page
    EXPECT_EQ(Utf8ToCp1251("a\xC3("), "a?(");         // truncated sequence
    EXPECT_EQ(Utf8ToCp1251("\xC0\x80"), "??");        // overlong form
    EXPECT_EQ(Utf8ToCp1251("\xF0\x9F\x98\x80"), "?"); // emoji
}

// The empty string is valid, and so is a four-byte character; bytes that read as CP1251 text are
// not.
TEST(Utf8, Validity) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("Файл ok \U0001F600"));
    EXPECT_FALSE(IsValidUtf8("\xD4\xE0\xE9\xEB")); // CP1251 "Файл"
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80")); // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));
}

} // namespace
