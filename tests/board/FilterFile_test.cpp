#include "FilterFile.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

} // namespace
