// Hard decisions, argument conversion, console messages, the Windows-1251 encoder and the report file.
#include "Cp1251.h"
#include "DecimalArgument.h"
#include "HardDecisions.h"
#include "PrintConsole.h"
#include "ReportFile.h"

#include "FixtureGen.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds long multibyte strings for the console cutting cases.
std::string Repeat(const std::string& s, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += s;
    return out;
}

// Sign decisions give 1 for bytes below 0x80 (non-negative as int8); 8PSK takes the byte shifted
// right by 1 and 16QAM by 6, so 0x40 gives 1, 32 and 1.
TEST(HardDecisions, EveryTypeOnBoundarySamples) {
    // sample byte -> decision under QPSK/OQPSK/BPSK, 8PSK, 16QAM
    const struct {
        uint8_t Sample;
        uint8_t Sign, Psk8, Qam16;
    } rows[] = {
        {0x00, 1, 0, 0},  {0x01, 1, 0, 0},  {0x3F, 1, 31, 0}, {0x40, 1, 32, 1}, {0x7F, 1, 63, 1},
        {0x80, 0, 64, 2}, {0x81, 0, 64, 2}, {0xBF, 0, 95, 2}, {0xC0, 0, 96, 3}, {0xFF, 0, 127, 3},
    };
    for (const auto& row : rows) {
        // The sample on the A side (byte 1), its bitwise complement on the B side (byte 0).
        const uint8_t raw[2] = {static_cast<uint8_t>(~row.Sample), row.Sample};
        for (const int32_t type : {0, 1, 2, 3, 4}) {
            // The 0xEE sentinel shows whether MakeHardDecisions wrote the outputs at all.
            uint8_t A = 0xEE, B = 0xEE;
            MakeHardDecisions(raw, 1, type, &A, &B);
            const uint8_t want = type <= 2 ? row.Sign : type == 3 ? row.Psk8 : row.Qam16;
            EXPECT_EQ(A, want) << "type " << type << " sample " << int(row.Sample);
            const uint8_t c = static_cast<uint8_t>(~row.Sample);
            // The B expectation comes from the same rules applied to the complement: for c = 0xC0
            // they give 0, 96 and 3.
            const uint8_t wantB = type <= 2 ? (c < 0x80) : type == 3 ? c >> 1 : c >> 6;
            EXPECT_EQ(B, wantB);
        }
    }
}

TEST(HardDecisions, ByteTwoKIsBAndTwoKPlusOneIsA) {
    // The (B, A) byte pairs are (0x80, 0x10), (0x10, 0x80) and (0x10, 0x10), so A decides 1, 0, 1
    // and B 0, 1, 1.
    const std::vector<uint8_t> raw = {0x80, 0x10, 0x10, 0x80, 0x10, 0x10};
    uint8_t A[3], B[3];
    MakeHardDecisions(raw.data(), 3, 0, A, B);
    EXPECT_EQ(std::vector<uint8_t>(A, A + 3), (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_EQ(std::vector<uint8_t>(B, B + 3), (std::vector<uint8_t>{0, 1, 1}));
}

// The rows fix the rules: leading whitespace and one sign are allowed, and digits stop at the
// first non-digit. Results saturate at the int32 limits, and text without digits gives 0.
TEST(DecimalArgument, PlainDecimalConversion) {
    const struct {
        const char* Text;
        int32_t Value;
    } rows[] = {
        {"0", 0},
        {"4", 4},
        {"  3", 3},
        {"\t+2", 2},
        {"-1", -1},
        {"7", 7},
        {"1abc", 1},
        {"QPSK", 0},
        {"", 0},
        {"-", 0},
        {" - 1", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
        {"0000000000000000000001", 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ParseDecimalArgument(row.Text), row.Value) << '"' << row.Text << '"';
}

// A console message is cut to 1023 bytes, and never inside a character.
TEST(PrintConsole, LongMessageIsCutToWholeCharacters) {
    const struct {
        std::string Text;
        std::string Printed;
    } rows[] = {
        {std::string(2000, 'a'), std::string(1023, 'a')},
        {"a" + Repeat("я", 600), "a" + Repeat("я", 511)},   // 1 + 2 * 511 = 1023 bytes
        {"ab" + Repeat("я", 600), "ab" + Repeat("я", 510)}, // the 511th would end at byte 1024
        {"ab" + Repeat("€", 400), "ab" + Repeat("€", 340)}, // three bytes each
        {"\nне открыт x\n", "\nне открыт x\n"},
    };
    for (const auto& row : rows) {
        ::testing::internal::CaptureStdout();
        // The text goes through %s, so any percent signs in it are not read as format directives.
        PrintConsole("%s", row.Text.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), row.Printed) << row.Text.size();
    }
}

// The reference: glibc's own CP1251 converter, one byte at a time.
std::string ReferenceUtf8OfCp1251Byte(unsigned char byte) {
    // A fresh descriptor is opened for every byte, so no shift state carries between bytes; any
    // failure returns an empty string, which the test treats as an unassigned byte.
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inp = in;
    char* outp = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    const std::size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // iconv returns (size_t)-1 when the byte cannot be converted.
    if (rc == static_cast<std::size_t>(-1))
        return {};
    return std::string(out, outp);
}

TEST(Cp1251, EveryByteOfTheCodePageRoundTrips) {
    int mapped = 0;
    // Byte 0 is left out; 1 to 255 are checked.
    for (unsigned b = 1; b < 256; ++b) {
        const std::string utf8 = ReferenceUtf8OfCp1251Byte(static_cast<unsigned char>(b));
        if (utf8.empty())
            continue; // unassigned in the code page (0x98)
        ++mapped;
        EXPECT_EQ(Utf8ToCp1251(utf8), std::string(1, static_cast<char>(b))) << std::hex << b;
    }
    // With at least 254 of the 255 bytes required to map, a missing converter, which maps nothing,
    // fails the test instead of skipping every byte.
    EXPECT_GE(mapped, 254);
}

TEST(Cp1251, ReportWordsAndForeignCharacters) {
    EXPECT_EQ(Utf8ToCp1251("ПУ код не определен"),
              "\xCF\xD3 \xEA\xEE\xE4 \xED\xE5 \xEE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED");
    EXPECT_EQ(Utf8ToCp1251("Ёё"), "\xA8\xB8");
    EXPECT_EQ(Utf8ToCp1251("AB\xE2\x82\xAC"), "AB\x88"); // euro sign
    EXPECT_EQ(Utf8ToCp1251("\xE4\xB8\xAD"), "?");        // not in the code page
    EXPECT_EQ(Utf8ToCp1251("a\xD0"), "a?");              // cut sequence
    // An invalid lead byte becomes one '?', and the next valid character still converts.
    EXPECT_EQ(Utf8ToCp1251("\xFF"
                           "b"),
              "?b"); // not UTF-8
}

TEST(ReportFile, WritesCp1251WithCrLf) {
    const testsupport::TScratchDir dir("codeprobe");
    const std::string path = dir.File("Out.txt");
    {
        TReportFile report;
        ASSERT_TRUE(report.Open(path.c_str()));
        report.Write("\nнедостаточный объем\n");
        report.Write("AB\n");
    }
    const std::vector<uint8_t> bytes = fixture::ReadFile(path);
    const std::string expected =
        "\r\n\xED\xE5\xE4\xEE\xF1\xF2\xE0\xF2\xEE\xF7\xED\xFB\xE9 \xEE\xE1\xFA\xE5\xEC\r\nAB\r\n";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST(ReportFile, CloseTellsWhetherTheReportReachedTheFile) {
    const testsupport::TScratchDir dir("codeprobe");
    TReportFile report;
    ASSERT_TRUE(report.Open(dir.File("Out.txt").c_str()));
    report.Write("AB\n");
    EXPECT_TRUE(report.Close());
    // /dev/full opens but refuses every write, so Close must report the loss.
    ASSERT_TRUE(report.Open("/dev/full")); // every write: no space left on the device
    report.Write("AB\n");
    EXPECT_FALSE(report.Close());
    // After a failed close, a new Open starts with no error carried over.
    ASSERT_TRUE(report.Open(dir.File("Out.txt").c_str())); // a new file starts afresh
    EXPECT_TRUE(report.Close());
}

TEST(ReportFile, FolderOrMissingFolderDoesNotOpen) {
    const testsupport::TScratchDir dir("codeprobe");
    TReportFile report;
    // A folder is not opened as a report.
    EXPECT_FALSE(report.Open(dir.Path().c_str()));
    EXPECT_FALSE(report.Open(dir.File("no_such_folder/Out.txt").c_str()));
}

} // namespace
