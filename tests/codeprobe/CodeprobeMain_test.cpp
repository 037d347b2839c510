// The run in-process: memory failure, the needed length and the detectors' view of the input.
#include "CodeprobeMain.h"
#include "FixtureGen.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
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
        in_ = dir_.File("in.pcm");
        out_ = dir_.File("out.txt");
        gAllocations = 0;
        gSizes.clear();
    }
    testsupport::TScratchDir dir_{"codeprobe"};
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

// Stand-in detectors that find nothing and note what they were given.
struct TSeen {
    std::size_t N;
    uint8_t LastA, LastB;
};
std::vector<TSeen> gSeen;

void See(const uint8_t* A, const uint8_t* B, std::size_t N) {
    gSeen.push_back({N, N > 0 ? A[N - 1] : uint8_t{0xEE}, N > 0 && B != nullptr ? B[N - 1] : uint8_t{0xEE}});
}
int32_t SeeTyped(const uint8_t* A, const uint8_t* B, int32_t, std::size_t N) {
    See(A, B, N);
    return 0;
}
int32_t SeePair(const uint8_t* A, const uint8_t* B, std::size_t N) {
    See(A, B, N);
    return 0;
}
int32_t SeeFrame(const uint8_t* A, const uint8_t* B, int32_t, int32_t*, std::size_t N) {
    See(A, B, N);
    return 0;
}
int32_t SeeFrameQpsk(const uint8_t* A, const uint8_t* B, int32_t, int32_t, int32_t*, std::size_t N) {
    See(A, B, N);
    return 0;
}
int32_t SeeFrameBpsk(const uint8_t* A, int32_t, int32_t*, std::size_t N) {
    See(A, nullptr, N);
    return 0;
}

const TDetectorSet kSeeing{
    .Nsc12 = SeeTyped,
    .Nsc34 = SeeTyped,
    .Nsc78 = SeeTyped,
    .Ssc12 = SeeTyped,
    .Ssc34 = SeeTyped,
    .Ssc78 = SeeTyped,
    .Ssc34A = SeeTyped,
    .Ssc78A = SeeTyped,
    .Nsc12K8 = SeeTyped,
    .Nsc56 = SeePair,
    .Nsc23 = SeePair,
    .Nsc34Dvb = SeePair,
    .Nsc23Dvb = SeePair,
    .Nsc56Dvb = SeePair,
    .Nsc78Dvb = SeePair,
    .Nsc12Bpsk = SeeTyped,
    .Ssc12Bpsk = SeeTyped,
    .Nsc12K8Bpsk = SeeTyped,
    .Trellis23 = SeePair,
    .BlockQpsk = SeeFrameQpsk,
    .BlockBpsk = SeeFrameBpsk,
    .Block8psk = SeeFrame,
    .Ldpc8pskConventional = SeeFrame,
    .Block16qamEn300744 = SeeFrame,
    .Block16qamAha = SeeFrame,
};

// The needed length L by type and SIZE: L - 1 bytes are too few and no detector
// runs; L + 2 bytes give every detector L / 2 symbols, the last of them made
// from bytes L - 2 (B sample 0x7F) and L - 1 (A sample 0xC0).
TEST_F(RunTest, NeededLengthByTypeAndSize) {
    const struct {
        int Type, Size;
        std::size_t L;
        uint8_t LastA, LastB; // decisions of 0xC0 and 0x7F
    } rows[] = {
        {0, 0, 262144, 0, 1},     {1, 0, 262144, 0, 1},   {2, 0, 524288, 0, 1},   {3, 0, 262144, 96, 63},
        {4, 0, 262144, 3, 1},     {0, 1, 16384000, 0, 1}, {1, 1, 16384000, 0, 1}, {2, 1, 32768000, 0, 1},
        {3, 1, 16384000, 96, 63}, {4, 1, 16384000, 3, 1},
    };
    const std::string tooShort =
        "\r\n\xED\xE5\xE4\xEE\xF1\xF2\xE0\xF2\xEE\xF7\xED\xFB\xE9 \xEE\xE1\xFA\xE5\xEC\r\n";
    const std::string notFound =
        "\r\n\xCF\xD3 \xEA\xEE\xE4 \xED\xE5 \xEE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED\r\n";
    for (const auto& row : rows) {
        std::vector<uint8_t> rec(row.L + 2, 0x80);
        rec[row.L - 2] = 0x7F;
        rec[row.L - 1] = 0xC0;
        rec[row.L] = rec[row.L + 1] = 0x00;
        const std::string type = std::to_string(row.Type), size = std::to_string(row.Size);
        const char* argv[] = {"codeprobe", in_.c_str(), type.c_str(), out_.c_str(), size.c_str()};
        TCodeprobeHooks hooks;
        hooks.Detectors = &kSeeing;

        fixture::WriteFile(in_, std::span(rec).first(row.L - 1));
        gSeen.clear();
        EXPECT_EQ(CodeprobeMain(5, argv, hooks), 0);
        const std::vector<uint8_t> shortReport = fixture::ReadFile(out_);
        EXPECT_EQ(std::string(shortReport.begin(), shortReport.end()), tooShort) << type << " " << size;
        EXPECT_TRUE(gSeen.empty());

        fixture::WriteFile(in_, rec);
        gSeen.clear();
        EXPECT_EQ(CodeprobeMain(5, argv, hooks), 0);
        const std::vector<uint8_t> report = fixture::ReadFile(out_);
        EXPECT_EQ(std::string(report.begin(), report.end()), notFound) << type << " " << size;
        ASSERT_FALSE(gSeen.empty());
        for (const TSeen& seen : gSeen) {
            EXPECT_EQ(seen.N, row.L / 2) << type << " " << size;
            EXPECT_EQ(seen.LastA, row.LastA) << type << " " << size;
            if (seen.LastB != 0xEE) { // the BPSK frame detector gets A alone
                EXPECT_EQ(seen.LastB, row.LastB) << type << " " << size;
            }
        }
    }
}

} // namespace
