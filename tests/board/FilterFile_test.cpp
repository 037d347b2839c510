/*
 * Tests a filter-file loader that opens a path, reads a requested count of reals and reports
 * whether reading stopped on a malformed number. Each test writes text into a scratch folder
 * through the fixture, opens it with TFilterFile, calls Read with a count and checks the values
 * and Malformed. Parameterized suites check that long tails after 32 coefficients change nothing,
 * and that input past the load and number-length bounds is marked malformed. Two tests run a
 * 30-second guard thread, so a load of a 1 TiB sparse file or an open of a pipe without a writer
 * fails the test instead of hanging.
 */
#include "CaseName.h"
#include "FilterFile.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace {

class FilterFileTest : public ::testing::Test {
  protected:
    // Every call writes the same f.dat, so it replaces the previous text; binary mode keeps CR LF
    // and byte 0x1A exactly as given.
    std::string Write(const std::string& Text) {
        const std::string path = (Dir / "f.dat").string();
        std::ofstream(path, std::ios::binary) << Text;
        return path;
    }
    testsupport::TScratchDir Scratch{"brd"};
    // Declared after Scratch because members are built in declaration order, so the folder exists
    // before this reference binds to its path.
    const std::filesystem::path& Dir = Scratch.Path();
};

TEST_F(FilterFileTest, ReadsRealsSeparatedByAnyControlCharacter) {
    TFilterFile f;
    // Blanks, tab, CR LF and byte 0x1A all separate numbers, so "+2\x1A.5" gives 2 and 0.5; "5."
    // and "-1.5E+2" show that a trailing dot and an exponent are accepted.
    ASSERT_TRUE(f.Open(Write("0.5 -0.25\t1e-3\r\n+2\x1A.5  5.\n-1.5E+2")));
    const std::vector<double> v = f.Read(7);
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(v, (std::vector<double>{0.5, -0.25, 1e-3, 2, 0.5, 5, -150}));
    EXPECT_FALSE(f.Malformed());
}

TEST_F(FilterFileTest, NumbersMissingAtTheEndCountAsZero) {
    TFilterFile f;
    ASSERT_TRUE(f.Open(Write("1 2 3\n")));
    // Only three numbers are present, yet Read(32) returns 32 values, the rest zero, and this is
    // not malformed.
    const std::vector<double> v = f.Read(32);
    ASSERT_EQ(v.size(), 32u);
    EXPECT_EQ(v[2], 3.0);
    for (std::size_t i = 3; i < 32; ++i)
        EXPECT_EQ(v[i], 0.0);
    EXPECT_FALSE(f.Malformed());
}

TEST_F(FilterFileTest, OnlyTheRequestedNumbersAreRead) {
    TFilterFile f;
    ASSERT_TRUE(f.Open(Write("1 2 junk")));
    // The word after the second number is never looked at, because Read(2) stops once it has two
    // values.
    EXPECT_EQ(f.Read(2), (std::vector<double>{1, 2}));
    EXPECT_FALSE(f.Malformed());
}

TEST_F(FilterFileTest, AMalformedNumberStopsTheReading) {
    for (const char* bad : {"abc", "1,5", "nan", "inf", "0x10", "1e", "--1", ".", "1.2.3"}) {
        TFilterFile f;
        ASSERT_TRUE(f.Open(Write(std::string("0.1 0.2 ") + bad + " 0.4")));
        // The bad token ends the reading: the numbers before it are kept, 0.4 after it is not
        // read, and the result is not padded to 32.
        EXPECT_EQ(f.Read(32), (std::vector<double>{0.1, 0.2})) << bad;
        EXPECT_TRUE(f.Malformed()) << bad;
    }
}

TEST_F(FilterFileTest, AMissingFileDoesNotOpen) {
    TFilterFile f;
    EXPECT_FALSE(f.Open((Dir / "none.dat").string()));
}

// The 32 coefficients of a filter, -2 + i/8 for i = 0..31, and a text that holds exactly them.
std::vector<double> ThirtyTwo() {
    std::vector<double> v;
    for (int i = 0; i < 32; ++i)
        v.push_back(-2.0 + i / 8.0);
    return v;
}
std::string ThirtyTwoText() {
    std::string text;
    for (int i = 0; i < 32; ++i)
        text += std::to_string(-2.0 + i / 8.0) + (i % 8 == 7 ? "\r\n" : " ");
    return text;
}

struct TailCase {
    const char* Name;
    std::string Tail; // follows the 32 numbers
};

class FilterFileTail : public FilterFileTest, public ::testing::WithParamInterface<TailCase> {};

TEST_P(FilterFileTail, GivesTheSameCoefficientsAsWithoutIt) {
    TFilterFile f;
    ASSERT_TRUE(f.Open(Write(ThirtyTwoText() + GetParam().Tail)));
    EXPECT_EQ(f.Read(32), ThirtyTwo());
    EXPECT_FALSE(f.Malformed());
}

constexpr std::size_t MiB = 1 << 20;

// Each tail is 4 MiB and lies after the 32 numbers Read(32) needs, so none of it may change the
// result.
INSTANTIATE_TEST_SUITE_P(TrailingMegabytes, FilterFileTail,
                         ::testing::Values(TailCase{"more numbers",
                                                    [] {
                                                        std::string t;
                                                        while (t.size() < 4 * MiB)
                                                            t += "0.123456789 ";
                                                        return t;
                                                    }()},
                                           TailCase{"words", std::string(4 * MiB, 'x')},
                                           TailCase{"zero bytes", std::string(4 * MiB, '\0')},
                                           TailCase{"malformed number", "1,5\n" + std::string(4 * MiB, '7')}),
                         [](const auto& info) { return testsupport::IndexedName(info, info.param.Name); });

// A filter file is a few hundred bytes; one load looks at its first 64 KiB only, and a number
// has at most 256 characters. Numbers that are not within that are malformed.
struct BoundCase {
    const char* Name;
    std::string Text;
    std::vector<double> Values; // what Read(32) gives before it stops
    bool Malformed;
};

// head, then n times c.
std::string Run(std::string head, std::size_t n, char c) {
    head.append(n, c);
    return head;
}
std::string Blanks(std::size_t n) {
    return std::string(n, ' ');
}
// The 32 numbers, the first (-2) written with `length` characters.
std::string FirstNumberOf(std::size_t length) {
    const std::string text = ThirtyTwoText();
    // "-2." plus length-3 zeros makes a first number of exactly `length` characters, e.g. 256
    // gives 253 zeros; the substring from the first blank keeps the other 31 numbers.
    return "-2." + std::string(length - 3, '0') + text.substr(text.find(' '));
}
// The 32 numbers without the line end after the last one.
std::string Numbers() {
    const std::string text = ThirtyTwoText();
    // Drops the final CR LF, so the text ends on the last digit.
    return text.substr(0, text.size() - 2);
}

void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << c.Name;
}

class FilterFileBound : public FilterFileTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(FilterFileBound, LooksNoFurtherThanAFilterFileReaches) {
    const BoundCase& c = GetParam();
    TFilterFile f;
    ASSERT_TRUE(f.Open(Write(c.Text)));
    const std::vector<double> v = f.Read(32);
    EXPECT_EQ(f.Malformed(), c.Malformed);
    // Only a malformed case has its own expected values; every other case must yield all 32
    // coefficients.
    if (c.Malformed)
        EXPECT_EQ(v, c.Values);
    else
        EXPECT_EQ(v, ThirtyTwo());
}

constexpr std::size_t KiB = 1024;

// The first 64 KiB case pads the text to 64 KiB - 1 bytes, so the last digit sits inside the bound
// and the "1" after it is never needed; the second pads it to 64 KiB + 1, which pushes the last
// digit past the bound, so only 31 numbers are read and the file is malformed.
INSTANTIATE_TEST_SUITE_P(
    Limits, FilterFileBound,
    ::testing::Values(
        BoundCase{"a run of digits", std::string(4 * MiB, '7'), {}, true},
        BoundCase{"a run of digits after a number", Run("0.5 ", 4 * MiB, '7'), {0.5}, true},
        BoundCase{"a run of digits after a non-number", Run("x", 4 * MiB, '7'), {}, true},
        BoundCase{"a number of 256 characters", FirstNumberOf(256), {}, false},
        BoundCase{"a number of 257 characters", FirstNumberOf(257), {}, true},
        BoundCase{"zero bytes before the numbers", std::string(4 * MiB, '\0') + ThirtyTwoText(), {}, true},
        BoundCase{"the numbers ending within 64 KiB",
                  Blanks(64 * KiB - 1 - Numbers().size()) + Numbers() + "\r\n1",
                  {},
                  false},
        BoundCase{"the last number reaching past 64 KiB",
                  Blanks(64 * KiB + 1 - Numbers().size()) + Numbers() + "\r\n",
                  [] {
                      std::vector<double> v = ThirtyTwo();
                      v.pop_back();
                      return v;
                  }(),
                  true}),
    [](const auto& info) { return testsupport::IndexedName(info, info.param.Name); });

// A file of zero bytes far longer than anything a disk holds for it (a hole): reading it to its
// end takes minutes, a bounded load none. Should the load read on, the guard empties the file.
TEST_F(FilterFileTest, AHugeFileIsNotReadToItsEnd) {
    const std::string path = (Dir / "f.dat").string();
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length to 2^40 without writing, so the file reads as zero bytes but holds
        // almost no data on disk.
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0); // 1 TiB
        ::close(fd);
    }
    std::promise<void> done;
    bool gaveUp = false;
    std::thread guard([&, finished = done.get_future()] {
        // Waits up to 30 seconds for the load; on timeout it empties the file so that a load still
        // reading reaches the end.
        gaveUp = finished.wait_for(std::chrono::seconds(30)) == std::future_status::timeout;
        if (gaveUp)
            ::truncate(path.c_str(), 0);
    });
    TFilterFile f;
    const bool opened = f.Open(path);
    const std::vector<double> v = f.Read(32);
    // Signalled before join so the guard returns at once when loading finished in time.
    done.set_value();
    guard.join();
    EXPECT_FALSE(gaveUp) << "the load read on to the end of the file";
    EXPECT_TRUE(opened);
    // Leading zero bytes count as malformed, as in the bound cases, so nothing is read.
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(f.Malformed());
}

// A pipe is no filter file: it does not open, and its open never waits for a writer.
TEST_F(FilterFileTest, APipeWithoutWriterDoesNotOpen) {
    const std::string path = (Dir / "f.dat").string();
    // Opening a named pipe for reading in blocking mode would wait until some process opens it for
    // writing.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::promise<void> done;
    bool gaveUp = false;
    std::thread guard([&, finished = done.get_future()] {
        gaveUp = finished.wait_for(std::chrono::seconds(30)) == std::future_status::timeout;
        if (gaveUp) // a writer ends the reader's wait
            ::close(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    });
    TFilterFile f;
    const bool opened = f.Open(path);
    done.set_value();
    guard.join();
    EXPECT_FALSE(gaveUp) << "the open waited for a writer";
    EXPECT_FALSE(opened);
    // After a failed open, missing numbers still count as zero and the reading is not malformed.
    EXPECT_EQ(f.Read(2), (std::vector<double>{0, 0}));
    EXPECT_FALSE(f.Malformed());
}

// The filter files the program comes with are read whole and hold their 32 numbers.
TEST(FilterFiles, OfTheProgramFolderAreReadWhole) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VIRELM_RESOURCES_DIR "/Firmware/Filter")) {
        SCOPED_TRACE(entry.path().string());
        ++files;
        // Each shipped file must stay well under the load bound, below a sixteenth of LoadLimit.
        EXPECT_LT(entry.file_size(), TFilterFile::LoadLimit / 16);
        TFilterFile f;
        ASSERT_TRUE(f.Open(entry.path().string()));
        f.Read(32);
        EXPECT_FALSE(f.Malformed());
    }
    EXPECT_EQ(files, 10u);
}

} // namespace
