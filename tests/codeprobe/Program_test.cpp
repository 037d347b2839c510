// The command line, its errors and the bad-input answers of the built
// program, end to end: the program of the program folder and its sanitized build.
#include "FixtureGen.h"
#include "ProgramRun.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kUsage =
    "\ncodeprobe.exe FILE_IN type(0-QPSK, 1-OQPSK, 2-BPSK, 3-8PSK, 4-16QAM) FILE_OUT SIZE(0/1)\n";
// "\nнедостаточный объем\n" and "\nПУ код не определен\n" in Windows-1251 with CR LF.
const std::string kTooShort =
    "\r\n\xED\xE5\xE4\xEE\xF1\xF2\xE0\xF2\xEE\xF7\xED\xFB\xE9 \xEE\xE1\xFA\xE5\xEC\r\n";
const std::string kNotFound = "\r\n\xCF\xD3 \xEA\xEE\xE4 \xED\xE5 \xEE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED\r\n";
// "НСК 1/2\nAB \n"
const std::string kNsc12AB = "\xCD\xD1\xCA 1/2\r\nAB \r\n";

class ProgramTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        in_ = (dir_ / "Analysis.pcm").string();
        out_ = (dir_ / "Out.txt").string();
    }

    TProgramResult Run(const std::vector<std::string>& args) {
        TProgramResult r = RunProgram(GetParam(), args);
        EXPECT_EQ(r.ExitCode, 0);
        return r;
    }
    std::string Report() const {
        const std::vector<uint8_t> b = fixture::ReadFile(out_);
        return std::string(b.begin(), b.end());
    }
    void WriteInput(std::size_t bytes, uint8_t value = 0x40) {
        fixture::WriteFile(in_, std::vector<uint8_t>(bytes, value));
    }

    testsupport::TScratchDir scratch_{"codeprobe"};
    const fs::path& dir_ = scratch_.Path();
    std::string in_;
    std::string out_;
};

TEST_P(ProgramTest, WrongArgumentCountPrintsUsageOnly) {
    WriteInput(262144);
    for (const auto& args :
         std::vector<std::vector<std::string>>{{}, {in_}, {in_, "0", out_}, {in_, "0", out_, "0", "extra"}}) {
        EXPECT_EQ(Run(args).Stdout, kUsage);
        EXPECT_FALSE(fs::exists(out_));
    }
}

TEST_P(ProgramTest, InputThatDoesNotOpen) {
    // Only a regular file is an input: the rest is told as a file that does not open, at once.
    const std::string fifo = (dir_ / "fifo.pcm").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); // no writer ever comes
    for (const std::string& in :
         {(dir_ / "missing.pcm").string(), dir_.string(), fifo, std::string("/dev/zero")}) {
        const TProgramResult r = RunProgram(GetParam(), {in, "0", out_, "0"}, 60);
        EXPECT_EQ(r.ExitCode, 0) << in;
        EXPECT_EQ(r.Stdout, "\nне открыт " + in + "\n");
        EXPECT_FALSE(fs::exists(out_)) << in;
    }
}

TEST_P(ProgramTest, TypeOutOfRange) {
    WriteInput(262144);
    const struct {
        const char* Arg;
        const char* Shown;
    } rows[] = {
        {"7", "7"}, {"5", "5"}, {"-1", "-1"}, {"99999999999", "2147483647"}, {"-99999999999", "-2147483648"}};
    for (const auto& row : rows) {
        EXPECT_EQ(Run({in_, row.Arg, out_, "0"}).Stdout,
                  std::string("\nнеправильный тип ") + row.Shown + "\n");
        EXPECT_FALSE(fs::exists(out_)) << row.Arg;
    }
}

TEST_P(ProgramTest, ReportThatDoesNotOpen) {
    WriteInput(262144);
    const std::string inFolder = (dir_ / "no_folder" / "Out.txt").string();
    EXPECT_EQ(Run({in_, "0", inFolder, "0"}).Stdout, "\nне открыт " + inFolder + "\n");
    EXPECT_EQ(Run({in_, "0", dir_.string(), "0"}).Stdout, "\nне открыт " + dir_.string() + "\n");
}

TEST_P(ProgramTest, AReportThatCannotBeWrittenIsTold) {
    WriteInput(262144, 0x00); // a report of two lines
    EXPECT_EQ(Run({in_, "0", "/dev/full", "0"}).Stdout, "\nне записан /dev/full\n");
    WriteInput(10); // too short: a report of one line
    EXPECT_EQ(Run({in_, "0", "/dev/full", "0"}).Stdout, "\nне записан /dev/full\n");
}

TEST_P(ProgramTest, SizeOutOfRangeLeavesAnEmptyReport) {
    WriteInput(262144);
    for (const auto& [arg, shown] : std::vector<std::pair<std::string, std::string>>{
             {"2", "2"}, {"-1", "-1"}, {"4294967296", "2147483647"}}) {
        fixture::WriteFile(out_, std::vector<uint8_t>{'o', 'l', 'd'});
        EXPECT_EQ(Run({in_, "0", out_, arg}).Stdout, "\nнеправильный объем " + shown + "\n");
        ASSERT_TRUE(fs::exists(out_));
        EXPECT_EQ(fs::file_size(out_), 0u) << arg;
    }
}

// The checks run in their order: the input before the type, the type before
// the report file, the report file before SIZE, SIZE before the input's length.
TEST_P(ProgramTest, ChecksRunInTheirOrder) {
    WriteInput(10);
    const std::string missing = (dir_ / "missing.pcm").string();
    const std::string badOut = (dir_ / "no_folder" / "Out.txt").string();
    const struct {
        std::string In, Type, Out, Size, Stdout;
        bool ReportCreated;
    } rows[] = {
        {missing, "7", out_, "2", "\nне открыт " + missing + "\n", false},
        {in_, "7", out_, "2", "\nнеправильный тип 7\n", false},
        {in_, "0", badOut, "2", "\nне открыт " + badOut + "\n", false},
        {in_, "0", out_, "2", "\nнеправильный объем 2\n", true},
    };
    for (const auto& row : rows) {
        fs::remove(out_);
        EXPECT_EQ(Run({row.In, row.Type, row.Out, row.Size}).Stdout, row.Stdout);
        EXPECT_EQ(fs::exists(out_), row.ReportCreated) << row.Stdout;
        if (row.ReportCreated) {
            EXPECT_EQ(Report(), "");
        }
    }
}

TEST_P(ProgramTest, WordsAreTakenAsZero) {
    // Zero samples decide 1 on both streams: all-ones streams are a codeword of
    // the K=7 code, found on the first trial. "QPSK" reads as type 0, "big" as SIZE 0.
    WriteInput(262144, 0x00);
    EXPECT_EQ(Run({in_, "QPSK", out_, "big"}).Stdout, "");
    EXPECT_EQ(Report(), kNsc12AB);
    EXPECT_EQ(Run({in_, " +0", out_, "0xyz"}).Stdout, "");
    EXPECT_EQ(Report(), kNsc12AB);
}

TEST_P(ProgramTest, ShortInputs) {
    // type, SIZE, bytes: every input shorter than the needed length
    const struct {
        const char* Type;
        const char* Size;
        std::size_t Bytes;
    } rows[] = {
        {"0", "0", 0},        {"0", "0", 1},        {"1", "0", 4097},   {"0", "0", 262143},
        {"2", "0", 262144},   {"2", "0", 524287},   {"3", "1", 262144}, {"4", "0", 262141},
        {"0", "1", 16383999}, {"2", "1", 16384000},
    };
    for (const auto& row : rows) {
        WriteInput(row.Bytes);
        EXPECT_EQ(Run({in_, row.Type, out_, row.Size}).Stdout, "");
        EXPECT_EQ(Report(), kTooShort) << row.Type << " " << row.Size << " " << row.Bytes;
    }
}

TEST_P(ProgramTest, OnlyTheNeededLengthIsRead) {
    // The first 262144 bytes decide: zero samples (a codeword) followed by noise
    // is found; noise followed by zero samples is not.
    std::vector<uint8_t> rec(262144, 0x00);
    const std::vector<uint8_t> noise = fixture::RandomBits(262144 + 1, 5);
    for (uint8_t b : noise)
        rec.push_back(b ? 0x50 : 0xB0);
    fixture::WriteFile(in_, rec);
    Run({in_, "0", out_, "0"});
    EXPECT_EQ(Report(), kNsc12AB);

    std::vector<uint8_t> swapped(rec.begin() + 262144, rec.end());
    swapped.insert(swapped.end(), 262144, 0x00);
    fixture::WriteFile(in_, swapped);
    Run({in_, "0", out_, "0"});
    EXPECT_EQ(Report(), kNotFound);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest, ::testing::Values(CODEPROBE_PROGRAM, CODEPROBE_SAN_PROGRAM),
                         [](const auto& info) { return info.index == 0 ? "Release" : "Sanitized"; });

} // namespace
