// The six frame detectors on hard decisions built from framed bit streams: which code, which arrangement
// or table orientation (h), which multiplier or period (n), and nothing read past the streams.
#include "Detectors.h"
#include "FixtureFrames.h"
#include "FixturePoints.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fixture;

constexpr std::size_t kShort = 131072; // symbols of a short QPSK, 8PSK or 16QAM record
constexpr std::size_t kLong = 8192000; // symbols of a long one

// Hard decisions of a recording: 8PSK values (sample >> 1 as an unsigned byte) or 16QAM values (>> 6).
struct TDecisions {
    std::vector<uint8_t> A, B;

    TDecisions(const std::vector<uint8_t>& rec, int shift) {
        for (std::size_t k = 0; 2 * k + 1 < rec.size(); ++k) {
            B.push_back(static_cast<uint8_t>(rec[2 * k] >> shift));
            A.push_back(static_cast<uint8_t>(rec[2 * k + 1] >> shift));
        }
    }
};

TEST(DetectBlockBpsk, FirstFoundCodeOfTheOrderWins) {
    // UW1 every 4116 bits from bit 100 is code 1; every 2964 bits code 2, which is tried first.
    for (const auto& [period, code] : {std::pair{4116, 1}, std::pair{2964, 2}}) {
        const TBits a = FramedBits(kUw1, 100, period, 262144, 5);
        int32_t n = -7;
        EXPECT_EQ(DetectBlockBpsk(a.data(), 0, &n, a.size()), code);
        EXPECT_EQ(n, -7);
    }
    // Both at once: code 2 first.
    TBits a = FramedBits(kUw1, 100, 4116, 262144, 5);
    const TBits b = FramedBits(kUw1, 50, 2964, 262144, 5);
    for (std::size_t p = 50; p + 20 < a.size(); p += 2964)
        std::copy(b.begin() + static_cast<std::ptrdiff_t>(p), b.begin() + static_cast<std::ptrdiff_t>(p + 20),
                  a.begin() + static_cast<std::ptrdiff_t>(p));
    int32_t n = 0;
    EXPECT_EQ(DetectBlockBpsk(a.data(), 0, &n, a.size()), 2);
}

TEST(DetectBlockQpsk, ArrangementNumberLandsInBitsEightAndUp) {
    const TBitPair arms = SplitPairs(FramedBits(kUw3, 64, 16320, 2 * kShort, 9)); // code 6
    std::vector<uint8_t> notA(arms.First), notB(arms.Second);
    for (auto& b : notA)
        b ^= 1;
    for (auto& b : notB)
        b ^= 1;
    struct Case {
        const char* name;
        const std::vector<uint8_t>& A;
        const std::vector<uint8_t>& B;
        int32_t type;
        int32_t result;
    } cases[] = {
        {"(A, B)", arms.First, arms.Second, 0, 6},
        {"(B, A)", arms.Second, arms.First, 0, 6 | 1 << 8},
        {"(!B, A)", arms.Second, notA, 0, 6}, // A = Q, B = !I: P = !B = I
        // OQPSK has no plain (B, A): the exchanged arms are found as (!B, !A), h = 3, the stream inverted.
        {"OQPSK (B, A)", arms.Second, arms.First, 1, 6 | 3 << 8},
        // A delayed pairing is the stream shifted by one bit: (!B', A) = Q[k-1], I[k] finds A = I, B = !Q.
        {"OQPSK (!B', A)", arms.First, notB, 1, 6},
    };
    for (const Case& c : cases) {
        int32_t n = 0;
        EXPECT_EQ(DetectBlockQpsk(c.A.data(), c.B.data(), c.type, 0, &n, kShort), c.result) << c.name;
    }
}

TEST(DetectBlockQpsk, DelayedArrangementsOfOqpsk) {
    // B delayed by one symbol against A: arrangement (A, B') with h = 2 pairs A[k] with B[k-1].
    const TBitPair arms = SplitPairs(FramedBits(kUw4, 301, 2916, 2 * kShort + 2, 10)); // code 4
    std::vector<uint8_t> B(kShort);
    for (std::size_t k = 0; k + 1 < kShort; ++k)
        B[k] = arms.Second[k + 1];
    int32_t n = 0;
    // (A, B'): P[k] = A[k], Q[k] = B[k-1] = arms.Second[k].
    EXPECT_EQ(DetectBlockQpsk(arms.First.data(), B.data(), 1, 0, &n, kShort), 4 | 2 << 8);
    EXPECT_EQ(DetectBlockQpsk(arms.First.data(), B.data(), 0, 0, &n, kShort), 0);
}

TEST(DetectBlock8psk, TableOrientationGivesH) {
    // Labels sent with Gray table 3's orientation: H = B finds it with h = 0, H = A (I and Q exchanged)
    // with h = 2.
    const TBits bits = FramedBits(kUw8, 30, 3248, 3 * kShort, 11); // code 8
    const std::vector<uint8_t> sectors = LabelSectors(bits, kGray8psk);
    for (const bool swap : {false, true}) {
        TPskChannel ch;
        ch.EighthTurns = 5; // so that table 3 fits: its sector k carries G[(k + 3) mod 8]
        ch.SwapIQ = swap;
        ch.NoiseSigma = 3;
        const TDecisions d(ModulatePsk8(sectors, ch, kShort), 1);
        int32_t n = 0;
        EXPECT_EQ(DetectBlock8psk(d.A.data(), d.B.data(), 0, &n, kShort), 8 | (swap ? 2 : 0) << 8);
        EXPECT_EQ(DetectLdpc8pskConventional(d.A.data(), d.B.data(), 1, &n, kShort), 0);
    }
}

TEST(DetectLdpc8pskConventional, PeriodOfTheConventionalGrayLabels) {
    const TBits bits = FramedBits(kUw40, 900, 64800, 3 * 400000, 12);
    const std::vector<uint8_t> sectors = LabelSectors(bits, kConventionalGray8psk);
    TPskChannel ch;
    ch.EighthTurns = 2;
    ch.NoiseSigma = 3;
    const TDecisions d(ModulatePsk8(sectors, ch, 400000), 1);
    int32_t n = 0;
    EXPECT_EQ(DetectBlock8psk(d.A.data(), d.B.data(), 1, &n, 400000), 0) << "Gray tables do not fit";
    EXPECT_EQ(DetectLdpc8pskConventional(d.A.data(), d.B.data(), 1, &n, 400000), 40);
    EXPECT_EQ(n, 64800);
    n = 0;
    EXPECT_EQ(DetectLdpc8pskConventional(d.A.data(), d.B.data(), 0, &n, 400000), 0) << "only with SIZE 1";
    EXPECT_EQ(n, 0);
}

TEST(DetectBlock16qam, EachDetectorFindsItsOwnMapOnly) {
    for (const auto mapping : {TQam16Mapping::En300744, TQam16Mapping::Aha})
        for (int turns = 0; turns < 4; ++turns)
            for (const bool swap : {false, true}) {
                const TBits bits = FramedBits(kUw9, 17, 960, 4 * kShort, 13 + turns); // code 9
                TChannel ch;
                ch.QuarterTurns = turns;
                ch.SwapIQ = swap;
                ch.NoiseSigma = 5;
                const TDecisions d(ModulateQam16(bits, mapping, ch, kShort), 6);
                const int32_t found = 9 | (swap ? 2 : 0) << 8; // Q is H unless exchanged
                const bool en = mapping == TQam16Mapping::En300744;
                int32_t n = 0;
                EXPECT_EQ(DetectBlock16qamEn300744(d.A.data(), d.B.data(), 0, &n, kShort), en ? found : 0)
                    << turns << swap;
                EXPECT_EQ(DetectBlock16qamAha(d.A.data(), d.B.data(), 0, &n, kShort), en ? 0 : found)
                    << turns << swap;
            }
}

TEST(FrameDetectors, MultiplierAndPeriodCodesNeedTheLongRecord) {
    // Code 23 (UW12, period 80 + 3584 n) with n = 6 on a long 16QAM record.
    const std::size_t symbols = 1200000;
    const TBits bits = FramedBits(kUw12, 4000, 80 + 3584 * 6, 4 * symbols, 14);
    TChannel ch;
    const TDecisions d(ModulateQam16(bits, TQam16Mapping::En300744, ch, symbols), 6);
    int32_t n = 0;
    EXPECT_EQ(DetectBlock16qamEn300744(d.A.data(), d.B.data(), 0, &n, symbols), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(DetectBlock16qamEn300744(d.A.data(), d.B.data(), 1, &n, symbols), 23);
    EXPECT_EQ(n, 6);
}

TEST(FrameDetectors, ShortOrEmptyStreamsAreNotReadPastTheirEnd) {
    // Streams of N symbols on the heap, exactly: any read past them trips the address sanitizer.
    // A whole short record at SIZE 0 covers the last pair of the delayed OQPSK arrangements; 63040 and
    // 63041 symbols end exactly where the short searches stop reading (126080 bits).
    const std::pair<std::size_t, int32_t> runs[] = {{0, 0},     {1, 0},     {2, 0},      {1000, 0},
                                                    {63040, 0}, {63041, 0}, {kShort, 0}, {0, 1},
                                                    {1, 1},     {2, 1},     {1000, 1}};
    for (const auto& [N, SIZE] : runs) {
        const TBits a = RandomBits(N + 1, 15), b = RandomBits(N + 1, 16);
        std::unique_ptr<uint8_t[]> A(new uint8_t[N ? N : 1]), B(new uint8_t[N ? N : 1]);
        std::copy_n(a.begin(), N, A.get());
        std::copy_n(b.begin(), N, B.get());
        int32_t n = 0;
        EXPECT_EQ(DetectBlockQpsk(A.get(), B.get(), 0, SIZE, &n, N), 0) << N;
        EXPECT_EQ(DetectBlockQpsk(A.get(), B.get(), 1, SIZE, &n, N), 0) << N;
        EXPECT_EQ(DetectBlockBpsk(A.get(), SIZE, &n, N), 0) << N;
        EXPECT_EQ(DetectBlock8psk(A.get(), B.get(), SIZE, &n, N), 0) << N;
        EXPECT_EQ(DetectLdpc8pskConventional(A.get(), B.get(), SIZE, &n, N), 0) << N;
        EXPECT_EQ(DetectBlock16qamEn300744(A.get(), B.get(), SIZE, &n, N), 0) << N;
        EXPECT_EQ(DetectBlock16qamAha(A.get(), B.get(), SIZE, &n, N), 0) << N;
    }
}

} // namespace
