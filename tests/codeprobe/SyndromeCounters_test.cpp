// Exact counts of the syndrome counters on hand-checkable streams, and their
// agreement with the textbook encoders.
#include "FixtureGen.h"
#include "SyndromeCounters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr std::size_t kLen = 16384;

using TCount = std::function<int32_t(const uint8_t*, const uint8_t*, const uint8_t*, std::size_t)>;

struct TCounterCase {
    const char* Name;
    TCount Count;
    int32_t ZeroCount;   // all-zero X and Y, M all 1
    int32_t XErrorCount; // the same with one X bit set at position 5000
    int32_t YErrorCount; // the same with one Y bit set at position 5000
};

void PrintTo(const TCounterCase& c, std::ostream* os) {
    *os << c.Name;
}

// Zero streams: the checks fail only while the start values leave the code
// register; the last failing position l (found by shifting the start value by
// hand) and the window w give ZeroCount = len - (l + w):
//   K7, K8: start 0x55, the checks differ in taps 1 and 5 (K7) or 1,2,3,4,6 (K8)
//           of equal registers: last failure at position 4, w = 16 -> 16384 - 20;
//   Sys36: last failure at 34, w = 36 -> 16384 - 70;
//   Sys63: last failure at 62, w = 63 -> 16384 - 125;
//   Sys89: the start ones of bits 89..95 drift down to bit 0: last failure at 94,
//          w = 89 -> 16384 - 183.
// One error at e fails the checks from e to e + (largest tap delay of that
// stream), and the window then loses span + w positions:
//   K7: X taps up to 6, Y up to 6 -> 22 lost; K8: 7 -> 23 lost;
//   Sys36: Y 36 lost, X (delays to 35) 71 lost; Sys63: Y 63, X 125;
//   Sys89: Y 89, X 177.
const TCounterCase kCases[] = {
    {"K7", [](auto X, auto Y, auto, auto n) { return CountSyndromeK7(X, Y, n); }, 16364, 16342, 16342},
    {"K8", [](auto X, auto Y, auto, auto n) { return CountSyndromeK8(X, Y, n); }, 16364, 16341, 16341},
    {"Sys36", [](auto X, auto Y, auto, auto n) { return CountSyndromeSys36(X, Y, n); }, 16314, 16243, 16278},
    {"Sys63", CountSyndromeSys63, 16259, 16134, 16196},
    {"Sys89", CountSyndromeSys89, 16201, 16024, 16112},
};

class CounterTest : public ::testing::TestWithParam<TCounterCase> {};

TEST_P(CounterTest, ZeroStreamsAndOneIsolatedError) {
    const TCounterCase& c = GetParam();
    std::vector<uint8_t> X(kLen, 0), Y(kLen, 0), M(kLen, 1);
    EXPECT_EQ(c.Count(X.data(), Y.data(), M.data(), kLen), c.ZeroCount);
    X[5000] = 1;
    EXPECT_EQ(c.Count(X.data(), Y.data(), M.data(), kLen), c.XErrorCount);
    X[5000] = 0;
    Y[5000] = 1;
    EXPECT_EQ(c.Count(X.data(), Y.data(), M.data(), kLen), c.YErrorCount);
}

TEST_P(CounterTest, CountsOnlyWhatLenCovers) {
    const TCounterCase& c = GetParam();
    std::vector<uint8_t> X(kLen, 0), Y(kLen, 0), M(kLen, 1);
    // Fewer positions: the same start transient, fewer counted positions.
    EXPECT_EQ(c.Count(X.data(), Y.data(), M.data(), 8192), c.ZeroCount - 8192);
    EXPECT_EQ(c.Count(X.data(), Y.data(), M.data(), 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Counters, CounterTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SyndromeCounter, MaskedParityErrorIsNotSeen) {
    // Where M is 0 the parity bit is not transmitted: an error there changes nothing.
    std::vector<uint8_t> X(kLen, 0), Y(kLen, 0), M(kLen, 1);
    Y[5000] = 1;
    M[5000] = 0;
    EXPECT_EQ(CountSyndromeSys63(X.data(), Y.data(), M.data(), kLen), 16259);
    EXPECT_EQ(CountSyndromeSys89(X.data(), Y.data(), M.data(), kLen), 16201);
}

// Codewords of the textbook encoders pass every check once the start values
// have left the registers: the count is the zero-stream count or more, and
// one flipped code bit costs exactly what an isolated error costs.
TEST(SyndromeCounter, K7CodewordOf171And133) {
    const fixture::TBits u = fixture::RandomBits(kLen, 11);
    const fixture::TBitPair c = fixture::ConvolutionalEncode(u, 7, 171, 133);
    const int32_t clean = CountSyndromeK7(c.First.data(), c.Second.data(), kLen);
    EXPECT_GE(clean, kLen - 30);
    fixture::TBits x = c.First;
    x[9000] ^= 1;
    EXPECT_EQ(CountSyndromeK7(x.data(), c.Second.data(), kLen), clean - 22);
    // The outputs exchanged are no codeword of this order.
    EXPECT_LT(CountSyndromeK7(c.Second.data(), c.First.data(), kLen), 10);
}

TEST(SyndromeCounter, K8CodewordOf247And371) {
    const fixture::TBits u = fixture::RandomBits(kLen, 12);
    const fixture::TBitPair c = fixture::ConvolutionalEncode(u, 8, 247, 371);
    const int32_t clean = CountSyndromeK8(c.First.data(), c.Second.data(), kLen);
    EXPECT_GE(clean, kLen - 30);
    fixture::TBits y = c.Second;
    y[9000] ^= 1;
    EXPECT_EQ(CountSyndromeK8(c.First.data(), y.data(), kLen), clean - 23);
    EXPECT_LT(CountSyndromeK8(c.Second.data(), c.First.data(), kLen), 10);
}

TEST(SyndromeCounter, SystematicCodewordsOfTheDelayLists) {
    const fixture::TBits u = fixture::RandomBits(kLen, 13);
    const std::vector<uint8_t> M(kLen, 1);
    const fixture::TBits p36 = fixture::SystematicParity(u, fixture::kDelaysSys36);
    const fixture::TBits p63 = fixture::SystematicParity(u, fixture::kDelaysSys63);
    const fixture::TBits p89 = fixture::SystematicParity(u, fixture::kDelaysSys89);
    EXPECT_GE(CountSyndromeSys36(u.data(), p36.data(), kLen), kLen - 80);
    EXPECT_GE(CountSyndromeSys63(u.data(), p63.data(), M.data(), kLen), kLen - 200);
    EXPECT_GE(CountSyndromeSys89(u.data(), p89.data(), M.data(), kLen), kLen - 250);
    // Another code's parity does not pass.
    EXPECT_LT(CountSyndromeSys63(u.data(), p89.data(), M.data(), kLen), 10);
    EXPECT_LT(CountSyndromeSys89(u.data(), p63.data(), M.data(), kLen), 10);
}

TEST(SyndromeCounter, InvertingBothStreams) {
    // K7 and the systematic checks have an even number of taps in all, so
    // inverting both streams keeps every codeword; the K8 check has 11 and fails.
    const fixture::TBits u = fixture::RandomBits(kLen, 14);
    auto inverted = [](fixture::TBits b) {
        for (auto& v : b)
            v ^= 1;
        return b;
    };
    const fixture::TBitPair k7 = fixture::ConvolutionalEncode(u, 7, 171, 133);
    EXPECT_GE(CountSyndromeK7(inverted(k7.First).data(), inverted(k7.Second).data(), kLen), kLen - 30);
    const fixture::TBitPair k8 = fixture::ConvolutionalEncode(u, 8, 247, 371);
    EXPECT_EQ(CountSyndromeK8(inverted(k8.First).data(), inverted(k8.Second).data(), kLen), 0);
    const fixture::TBits p36 = fixture::SystematicParity(u, fixture::kDelaysSys36);
    EXPECT_GE(CountSyndromeSys36(inverted(u).data(), inverted(p36).data(), kLen), kLen - 80);
}

} // namespace
