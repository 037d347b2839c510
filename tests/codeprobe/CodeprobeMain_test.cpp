// The run in-process: memory failure and the detectors' view of the input.
#include "CodeprobeMain.h"
#include "FixtureGen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int gAllocations = 0;
int gFailAt = 0;
std::vector<std::size_t> gSizes;

void* FailingAllocate(std::size_t bytes) {
    gSizes.push_back(bytes);
    if (++gAllocations == gFailAt)
        return nullptr;
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

class RunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        in_ = ::testing::TempDir() + "codeprobe_run_in.pcm";
        out_ = ::testing::TempDir() + "codeprobe_run_out.txt";
        gAllocations = 0;
        gSizes.clear();
    }
    void TearDown() override {
        fs::remove(in_);
        fs::remove(out_);
    }
    std::string in_, out_;
};

TEST_F(RunTest, NoMemoryForABuffer) {
    // BPSK SIZE 0: raw 524288 bytes, A and B 262144 each, allocated in this order.
    fixture::WriteFile(in_, std::vector<uint8_t>(524288, 0));
    for (int failAt = 1; failAt <= 3; ++failAt) {
        SetUp();
        gFailAt = failAt;
        const char* argv[] = {"codeprobe", in_.c_str(), "2", out_.c_str(), "0"};
        TCodeprobeHooks hooks;
        hooks.Allocate = FailingAllocate;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(CodeprobeMain(5, argv, hooks), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nнет памяти 2\n");
        // Nothing is allocated after the failing buffer.
        EXPECT_EQ(gSizes.size(), static_cast<std::size_t>(failAt));
        ASSERT_TRUE(fs::exists(out_));
        EXPECT_EQ(fs::file_size(out_), 0u);
    }
    EXPECT_EQ(gSizes, (std::vector<std::size_t>{524288, 262144, 262144}));
    // The leak checker of the sanitized build sees that the earlier buffers are freed.
}

TEST_F(RunTest, TypeTextIsShownAsTyped) {
    fixture::WriteFile(in_, std::vector<uint8_t>(262144, 0));
    gFailAt = 1;
    const char* argv[] = {"codeprobe", in_.c_str(), " 04x", out_.c_str(), "0"};
    TCodeprobeHooks hooks;
    hooks.Allocate = FailingAllocate;
    ::testing::internal::CaptureStdout();
    CodeprobeMain(5, argv, hooks);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nнет памяти  04x\n");
}

} // namespace
