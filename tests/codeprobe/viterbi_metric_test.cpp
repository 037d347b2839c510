// Least Viterbi metric of the 171/133 code: zero on codewords, one per sparse bit error, and the
// punctured detectors' thresholds met from either side.
#include "ArrangementNotation.h"
#include "Detectors.h"
#include "FixturePunct.h"
#include "PuncturedLayout.h"
#include "ViterbiMinMetric.h"
#include "ViterbiStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <random>
#include <vector>

namespace {

using fixture::TBitPair;

// Full-rate streams of a clean codeword: X the 133 output, Y the 171 output, every bit present.
struct TFullRate {
    std::vector<uint8_t> X, Y, MX, MY, W[4];

    explicit TFullRate(uint32_t seed) {
        const TBitPair code = fixture::EncodeK7(fixture::RandomBits(ViterbiSteps, seed));
        X = code.Second;
        Y = code.First;
        MX.assign(ViterbiSteps, 1);
        MY.assign(ViterbiSteps, 1);
        for (auto& w : W)
            w.assign(ViterbiSteps, 0xEE);
    }

    int32_t Metric() {
        return ViterbiMinMetric(X.data(), Y.data(), MX.data(), MY.data(), W[0].data(), W[1].data(),
                                W[2].data(), W[3].data());
    }
};

TEST(ViterbiMinMetric, CleanCodewordHasMetricZero) {
    TFullRate s(11);
    EXPECT_EQ(s.Metric(), 0);
}

TEST(ViterbiMinMetric, SparseErrorsCountOneEach) {
    for (const int errors : {1, 2, 7, 40, 150}) {
        TFullRate s(12);
        for (int e = 0; e < errors; ++e) {
            const std::size_t step = 100 + 50 * static_cast<std::size_t>(e);
            (e % 2 ? s.X : s.Y)[step] ^= 1;
        }
        EXPECT_EQ(s.Metric(), errors);
    }
}

TEST(ViterbiMinMetric, PuncturedBitsCostNothing) {
    // Every Y bit marked absent and scrambled: the X bits alone still fit the codeword.
    TFullRate s(13);
    for (std::size_t i = 0; i < ViterbiSteps; ++i) {
        s.Y[i] ^= static_cast<uint8_t>(i % 3 == 0);
        s.MY[i] = 0;
    }
    EXPECT_EQ(s.Metric(), 0);
}

TEST(ViterbiMinMetric, OutputsInTheOtherRolesDoNotFit) {
    TFullRate s(14);
    std::swap(s.X, s.Y);
    EXPECT_GT(s.Metric(), 500);
}

// Textbook forward recursion on 32-bit metrics: the state is the last six input bits, the latest in bit
// 0; each of the 64 states extends by input 0 and 1 and the new state keeps the cheaper of its two entries.
int32_t ReferenceMinMetric(const TFullRate& s) {
    std::array<int32_t, 64> m{}, next{};
    for (std::size_t i = 0; i < ViterbiSteps; ++i) {
        next.fill(INT32_MAX);
        for (unsigned st = 0; st < 64; ++st)
            for (unsigned u = 0; u < 2; ++u) {
                const auto d = [&](unsigned delay) { return delay == 0 ? u : st >> (delay - 1) & 1; };
                const unsigned o133 = d(0) ^ d(2) ^ d(3) ^ d(5) ^ d(6);
                const unsigned o171 = d(0) ^ d(1) ^ d(2) ^ d(3) ^ d(6);
                const int32_t cost =
                    m[st] + static_cast<int32_t>((s.MX[i] & (s.X[i] ^ o133)) + (s.MY[i] & (s.Y[i] ^ o171)));
                int32_t& to = next[(st << 1 | u) & 63];
                to = std::min(to, cost);
            }
        m = next;
    }
    return *std::min_element(m.begin(), m.end());
}

TEST(ViterbiMinMetric, EqualsTheTextbookRecursion) {
    // From a noisy codeword to plain noise, with bits punctured at random: the least metric on 16-bit sums
    // with the step tables is the plain recursion's, also where it reaches thousands.
    struct Case {
        uint32_t Seed;
        int ErrorsIn1000, AbsentIn1000;
    } cases[] = {{21, 0, 0},   {22, 20, 0},    {23, 50, 250},  {24, 150, 400},
                 {25, 500, 0}, {26, 500, 300}, {27, 500, 1000}};
    for (const Case& c : cases) {
        TFullRate s(c.Seed);
        std::mt19937 rng(c.Seed);
        for (std::size_t i = 0; i < ViterbiSteps; ++i) {
            s.X[i] ^= static_cast<uint8_t>(static_cast<int>(rng() % 1000) < c.ErrorsIn1000);
            s.Y[i] ^= static_cast<uint8_t>(static_cast<int>(rng() % 1000) < c.ErrorsIn1000);
            s.MX[i] = static_cast<uint8_t>(static_cast<int>(rng() % 1000) >= c.AbsentIn1000);
            s.MY[i] = static_cast<uint8_t>(static_cast<int>(rng() % 1000) >= c.AbsentIn1000);
        }
        const int32_t expected = ReferenceMinMetric(s);
        EXPECT_EQ(s.Metric(), expected) << "seed " << c.Seed;
        if (c.ErrorsIn1000 == 500 && c.AbsentIn1000 == 0) {
            EXPECT_GT(expected, 2000); // plain noise: far above every threshold
        }
    }
}

TEST(ViterbiMinMetric, WorkStreamsHoldEachLabelsBranchMetric) {
    // Branch metric of label (e1, e2): the transmitted bits among X, Y that differ from e1, e2.
    TFullRate s(15);
    struct Step {
        uint8_t x, mx, y, my;
        uint8_t w00, w10, w01, w11;
    } steps[] = {
        {0, 1, 0, 1, 0, 1, 1, 2}, {1, 1, 0, 1, 1, 0, 2, 1}, {0, 1, 1, 1, 1, 2, 0, 1},
        {1, 1, 1, 1, 2, 1, 1, 0}, {1, 1, 1, 0, 1, 0, 1, 0}, {0, 0, 1, 1, 1, 1, 0, 0},
        {1, 0, 0, 0, 0, 0, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        s.X[i] = steps[i].x;
        s.MX[i] = steps[i].mx;
        s.Y[i] = steps[i].y;
        s.MY[i] = steps[i].my;
    }
    s.Metric();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(s.W[0][i], steps[i].w00) << i;
        EXPECT_EQ(s.W[1][i], steps[i].w10) << i;
        EXPECT_EQ(s.W[2][i], steps[i].w01) << i;
        EXPECT_EQ(s.W[3][i], steps[i].w11) << i;
    }
}

// A punctured detector with the arms that its first arrangement takes as (A, B).
struct TThresholdCase {
    const char* Name;
    std::function<int32_t(const uint8_t*, const uint8_t*, std::size_t)> Detect;
    fixture::TPuncturePattern Pattern;
    const char* Layout; // as the detector places the bits
    int SymbolsPerGroup;
    bool SwapArms; // the DVB placements take Q as P
    int32_t Threshold;
    int32_t Result;
};

TEST(PuncturedDetectors, LeastMetricMustStayBelowTheThreshold) {
    using namespace fixture;
    const TThresholdCase cases[] = {
        {"Nsc34", [](auto A, auto B, auto N) { return DetectNsc34(A, B, 0, N); }, kPlain34, "P0Q0 P1-- --Q1",
         2, false, 400, 1},
        {"Nsc56", DetectNsc56, kPlain56, "P0Q0 --Q1 P1-- --Q2 P2--", 3, false, 290, 3},
        {"Nsc78", [](auto A, auto B, auto N) { return DetectNsc78(A, B, 0, N); }, kPlain78,
         "P0Q0 P1-- Q1-- P2-- --Q2 P3-- --Q3", 4, false, 145, 3},
        {"Nsc23", DetectNsc23, kPlain23, "P0Q0 --Q1 P1Q2 --P2", 3, false, 400, 3},
        {"Nsc34Dvb", DetectNsc34Dvb, kDvb34, "P0Q0 Q1-- --P1", 2, true, 400, 1},
        {"Nsc23Dvb", DetectNsc23Dvb, kDvb23, "P0Q0 Q1-- Q2P1 P2--", 3, true, 500, 1},
        // DVB 5/6 also fits with the Q arm inverted (the period-5 input 11010 flips exactly the Q-arm
        // bits), so its first round's (!B, A) accepts it: result 3.
        {"Nsc56Dvb", DetectNsc56Dvb, kDvb56, "P0Q0 Q1-- --P1 Q2-- --P2", 3, true, 290, 3},
        {"Nsc78Dvb", DetectNsc78Dvb, kDvb78, "P0Q0 Q1-- P1-- Q2-- --P2 Q3-- --P3", 4, true, 145, 1},
    };
    constexpr std::size_t N = 16384;
    for (const TThresholdCase& c : cases) {
        const TBitPair arms = PuncturedArms(c.Pattern, N, 21);
        const TPuncturedLayout layout = MakePuncturedLayout(c.SymbolsPerGroup, c.Layout, 8224);
        const std::size_t groups = layout.Groups(ViterbiSteps);
        for (const int32_t errors : {c.Threshold - 1, c.Threshold}) {
            std::vector<uint8_t> A = arms.First, B = arms.Second;
            // One error on a group's first symbol (both of its bits are always sent) in spread groups, clear
            // of the pass's ends; the spacing and the arm vary so that the errors form no codeword pattern.
            const std::size_t spacing = (groups - 10) / static_cast<std::size_t>(errors);
            for (std::size_t e = 0; e < static_cast<std::size_t>(errors); ++e) {
                const std::size_t g = 4 + e * spacing + e % 2;
                (e % 3 == 0 ? A : B)[g * static_cast<std::size_t>(c.SymbolsPerGroup)] ^= 1;
            }
            if (c.SwapArms)
                std::swap(A, B);
            TViterbiStreams streams(layout);
            ASSERT_TRUE(streams.Ok());
            streams.Fill(ArrangementOf("A", "B", 0), A.data(), B.data(), 0);
            EXPECT_EQ(streams.MinMetric(), errors) << c.Name;
            // The detector's own arrangement for these arms is (A, B) for the plain placements, (B, A) for
            // DVB.
            if (c.SwapArms)
                std::swap(A, B);
            EXPECT_EQ(c.Detect(A.data(), B.data(), N), errors < c.Threshold ? c.Result : 0)
                << c.Name << " with " << errors << " errors";
        }
    }
}

TEST(PuncturedDetectors, ShortStreamsAreNotRead) {
    // Fewer symbols than one pass needs: nothing is found and nothing past N is read (ASan checks).
    const TBitPair arms = fixture::PuncturedArms(fixture::kPlain34, 6000, 3);
    for (const std::size_t N : {std::size_t{0}, std::size_t{1}, std::size_t{5000}}) {
        std::vector<uint8_t> A(arms.First.begin(), arms.First.begin() + static_cast<std::ptrdiff_t>(N));
        std::vector<uint8_t> B(arms.Second.begin(), arms.Second.begin() + static_cast<std::ptrdiff_t>(N));
        EXPECT_EQ(DetectNsc34(A.data(), B.data(), 1, N), 0);
        EXPECT_EQ(DetectNsc78(A.data(), B.data(), 1, N), 0);
        EXPECT_EQ(DetectNsc23Dvb(A.data(), B.data(), N), 0);
        EXPECT_EQ(DetectTrellis23(A.data(), B.data(), N), 0);
    }
    // Exactly enough for the first phase: found there.
    const std::size_t exact = 2 * ((ViterbiSteps + 2) / 3);
    std::vector<uint8_t> A(arms.First.begin(), arms.First.begin() + static_cast<std::ptrdiff_t>(exact));
    std::vector<uint8_t> B(arms.Second.begin(), arms.Second.begin() + static_cast<std::ptrdiff_t>(exact));
    EXPECT_EQ(DetectNsc34(A.data(), B.data(), 0, exact), 1);
}

} // namespace
