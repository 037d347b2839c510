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
    std::string Write(const std::string& Text) {
        const std::string path = (Dir / "f.dat").string();
        std::ofstream(path, std::ios::binary) << Text;
        return path;
    }
    testsupport::TScratchDir Scratch{"brd"};
    const std::filesystem::path& Dir = Scratch.Path();
};

TEST_F(FilterFileTest, ReadsRealsSeparatedByAnyControlCharacter) {
    TFilterFile f;
    ASSERT_TRUE(f.Open(Write("0.5 -0.25\t1e-3\r\n+2\x1A.5  5.\n-1.5E+2")));
    const std::vector<double> v = f.Read(7);
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(v, (std::vector<double>{0.5, -0.25, 1e-3, 2, 0.5, 5, -150}));
    EXPECT_FALSE(f.Malformed());
}

TEST_F(FilterFileTest, NumbersMissingAtTheEndCountAsZero) {
    TFilterFile f;
    ASSERT_TRUE(f.Open(Write("1 2 3\n")));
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
    EXPECT_EQ(f.Read(2), (std::vector<double>{1, 2}));
    EXPECT_FALSE(f.Malformed());
}

TEST_F(FilterFileTest, AMalformedNumberStopsTheReading) {
    for (const char* bad : {"abc", "1,5", "nan", "inf", "0x10", "1e", "--1", ".", "1.2.3"}) {
        TFilterFile f;
        ASSERT_TRUE(f.Open(Write(std::string("0.1 0.2 ") + bad + " 0.4")));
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

TEST_F(FilterFileTest, NothingAfterTheNeededNumbersIsRead) {
    // A pipe whose writer stays open never ends: a reader that looks past the 32 numbers waits
    // until the guard below gives up and closes the pipe.
    const std::string path = (Dir / "f.dat").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string text = ThirtyTwoText() + "9 9 9 ";
    ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    std::promise<void> done;
    bool gaveUp = false;
    std::thread guard([&, finished = done.get_future()] {
        gaveUp = finished.wait_for(std::chrono::seconds(30)) == std::future_status::timeout;
        ::close(writer);
    });
    TFilterFile f;
    const bool opened = f.Open(path);
    const std::vector<double> v = f.Read(32);
    done.set_value();
    guard.join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(v, ThirtyTwo());
    EXPECT_FALSE(gaveUp) << "the reader waited for the end of the file";
}

} // namespace
