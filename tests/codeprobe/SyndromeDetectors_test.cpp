// The syndrome detectors on decision streams: hypotheses and their results,
// the exact thresholds, noise at the edge of detection, and short input.
#include "Detectors.h"
#include "FixtureGen.h"
#include "HardDecisions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fixture::TBitPair;
using fixture::TBits;
using TDetector = int32_t (*)(const uint8_t*, const uint8_t*, int32_t, std::size_t);

constexpr std::size_t kN = 131072;  // QPSK and OQPSK symbols of a short record
constexpr std::size_t kNB = 262144; // BPSK symbols of a short record

TBits Inverted(TBits b) {
    for (auto& v : b)
        v ^= 1;
    return b;
}
// Position k takes position k + 1 (the stream runs one symbol ahead).
TBits Ahead(const TBits& b) {
    return TBits(b.begin() + 1, b.end());
}
TBits Cut(TBits b, std::size_t n = kN) {
    b.resize(n);
    return b;
}

struct TNamed {
    const char* Name;
    TDetector Detect;
};

void PrintTo(const TNamed& c, std::ostream* os) {
    *os << c.Name;
}

const TNamed kQpskDetectors[] = {
    {"Nsc12", DetectNsc12}, {"Ssc12", DetectSsc12},   {"Ssc34", DetectSsc34},     {"Ssc34A", DetectSsc34A},
    {"Ssc78", DetectSsc78}, {"Ssc78A", DetectSsc78A}, {"Nsc12K8", DetectNsc12K8},
};
const TNamed kBpskDetectors[] = {
    {"Nsc12Bpsk", DetectNsc12Bpsk}, {"Ssc12Bpsk", DetectSsc12Bpsk}, {"Nsc12K8Bpsk", DetectNsc12K8Bpsk}};

TEST(SyndromeDetectors, AllZeroStreamsAreFoundOnTheFirstTrial) {
    const TBits zero(kNB, 0);
    for (const auto& d : kQpskDetectors) {
        EXPECT_EQ(d.Detect(zero.data(), zero.data(), 0, kN), 1) << d.Name << " QPSK";
        EXPECT_EQ(d.Detect(zero.data(), zero.data(), 1, kN), 1) << d.Name << " OQPSK";
    }
    for (const auto& d : kBpskDetectors)
        EXPECT_EQ(d.Detect(zero.data(), nullptr, 2, kNB), 1) << d.Name;
}

TEST(SyndromeDetectors, ShortStreamsAreNotRead) {
    // Exactly N bytes each: the sanitizer stops any read past them.
    const std::size_t qpskNeed = 16384, bpskNeed = 32769;
    for (const auto& d : kQpskDetectors) {
        const TBits a(qpskNeed - 1, 0), b(qpskNeed - 1, 0);
        EXPECT_EQ(d.Detect(a.data(), b.data(), 1, a.size()), 0) << d.Name;
        const TBits a2(qpskNeed, 0), b2(qpskNeed, 0);
        EXPECT_EQ(d.Detect(a2.data(), b2.data(), 1, a2.size()), 1) << d.Name;
    }
    for (const auto& d : kBpskDetectors) {
        const TBits a(bpskNeed - 1, 0);
        EXPECT_EQ(d.Detect(a.data(), nullptr, 2, a.size()), 0) << d.Name;
        const TBits a2(bpskNeed, 0);
        EXPECT_EQ(d.Detect(a2.data(), nullptr, 2, a2.size()), 1) << d.Name;
    }
}

// The arms (x, y) of a code as its QPSK detector expects them in H1.
TBitPair CodeArms(const std::string& code, uint32_t seed) {
    const TBits u = fixture::RandomBits(2 * kN + 64, seed);
    if (code == "Nsc12")
        return fixture::ConvolutionalEncode(u, 7, 171, 133);
    if (code == "Nsc12K8")
        return fixture::ConvolutionalEncode(u, 8, 247, 371);
    if (code == "Ssc12")
        return {u, fixture::SystematicParity(u, fixture::kDelaysSys36)};
    const fixture::TPuncture layout = code == "Ssc34"    ? fixture::TPuncture::Ssc34
                                      : code == "Ssc34A" ? fixture::TPuncture::Ssc34A
                                      : code == "Ssc78"  ? fixture::TPuncture::Ssc78
                                                         : fixture::TPuncture::Ssc78A;
    return fixture::PuncturedSystematic(u, layout);
}

// Streams A and B built from the arms (x, y) so that one arrangement (P, Q)
// sees (x, y): P and Q name what A and B must hold.
struct TArrangedRow {
    const char* Arrangement;
    TBits (*A)(const TBitPair&);
    TBits (*B)(const TBitPair&);
    int32_t Qpsk;  // result under QPSK
    int32_t Oqpsk; // result under OQPSK
};

TBits X(const TBitPair& c) {
    return Cut(c.First);
}
TBits Y(const TBitPair& c) {
    return Cut(c.Second);
}
TBits NotX(const TBitPair& c) {
    return Cut(Inverted(c.First));
}
TBits NotY(const TBitPair& c) {
    return Cut(Inverted(c.Second));
}
TBits XAhead(const TBitPair& c) {
    return Cut(Ahead(c.First));
}
TBits YAhead(const TBitPair& c) {
    return Cut(Ahead(c.Second));
}
TBits NotXAhead(const TBitPair& c) {
    return Cut(Ahead(Inverted(c.First)));
}

// The codes whose checks hold on both streams inverted as well: each row lands
// on the first hypothesis in the order H1..H4 (QPSK) or H1..H8 (OQPSK) that
// sees (x, y) or (!x, !y) with its symbols aligned.
const TArrangedRow kTransparentRows[] = {
    {"(A, B) = (x, y): H1", X, Y, 1, 1},
    {"(A, B) one symbol later: H1 at the next phase", XAhead, YAhead, 1, 1},
    {"(!B, A): H2 under QPSK, H6 under OQPSK", Y, NotX, 1, 5},
    {"(!B', A): H2 of OQPSK only", Y, NotXAhead, 0, 1},
    {"(B, A): H3 under QPSK, H7 as (!x, !y) under OQPSK", Y, X, 3, 7},
    {"(B', A): H3 of OQPSK only", Y, XAhead, 0, 3},
    {"(!A, B): H4", NotX, Y, 3, 3},
    {"(A, B'): H5, OQPSK only", X, YAhead, 0, 5},
    {"(!B, !A): H3 as (!x, !y) under QPSK, H7 under OQPSK", NotY, NotX, 3, 7},
    {"(!A, B'): H8, OQPSK only", NotX, YAhead, 0, 7},
};

class TransparentCodeTest : public ::testing::TestWithParam<TNamed> {};

TEST_P(TransparentCodeTest, EachArrangementGivesItsResult) {
    const TNamed& d = GetParam();
    const TBitPair c = CodeArms(d.Name, 21);
    for (const auto& row : kTransparentRows) {
        const TBits A = row.A(c), B = row.B(c);
        EXPECT_EQ(d.Detect(A.data(), B.data(), 0, kN), row.Qpsk) << d.Name << " QPSK " << row.Arrangement;
        EXPECT_EQ(d.Detect(A.data(), B.data(), 1, kN), row.Oqpsk) << d.Name << " OQPSK " << row.Arrangement;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, TransparentCodeTest,
                         ::testing::Values(kQpskDetectors[0], kQpskDetectors[1], kQpskDetectors[2],
                                           kQpskDetectors[3], kQpskDetectors[5]),
                         [](const auto& info) { return std::string(info.param.Name); });

// In the 7/8 layout stream P carries three information bits and the parity
// bit of a group, and the check meets an odd number of P's information bits:
// inverting P alone (or Q alone) keeps every check, so (!x, y) and (x, !y)
// are found as well, by the first hypothesis that sees any of the four.
TEST(SyndromeDetectors, Ssc78SurvivesInvertingOneStream) {
    const TBitPair c = CodeArms("Ssc78", 21);
    const TArrangedRow rows[] = {
        {"(A, B) = (x, y): H1", X, Y, 1, 1},
        {"(A, B) = (!x, y): H1", NotX, Y, 1, 1},
        {"(A, B) = (x, !y): H1", X, NotY, 1, 1},
        {"(!B, A): H2 under QPSK, H6 under OQPSK", Y, NotX, 1, 5},
        {"(B, A): H2 as (!x, y) under QPSK, H6 under OQPSK", Y, X, 1, 5},
        {"(B', A): H2 as (!x, y) of OQPSK", Y, XAhead, 0, 1},
        {"(!B, !A): H2 as (x, !y) under QPSK, H6 under OQPSK", NotY, NotX, 1, 5},
        {"(A, B'): H5, OQPSK only", X, YAhead, 0, 5},
        {"(!A, B'): H5 as (!x, y), OQPSK only", NotX, YAhead, 0, 5},
    };
    for (const auto& row : rows) {
        const TBits A = row.A(c), B = row.B(c);
        EXPECT_EQ(DetectSsc78(A.data(), B.data(), 0, kN), row.Qpsk) << "QPSK " << row.Arrangement;
        EXPECT_EQ(DetectSsc78(A.data(), B.data(), 1, kN), row.Oqpsk) << "OQPSK " << row.Arrangement;
    }
}

// The K=8 check on X has six taps and on Y five: inverting X alone keeps every
// check, inverting Y alone or both fails every one, and the inverted retry of
// a hypothesis then finds the code and reports 1, whatever the hypothesis's own
// result.
TEST(SyndromeDetectors, Nsc12K8InvertedRetry) {
    const TBitPair c = CodeArms("Nsc12K8", 22);
    const TArrangedRow rows[] = {
        {"(A, B) = (x, y): H1", X, Y, 1, 1},
        {"(A, B) = (!x, y): H1", NotX, Y, 1, 1},
        {"(A, B) = (!x, !y): H1 retried", NotX, NotY, 1, 1},
        {"(A, B) = (x, !y): H1 retried", X, NotY, 1, 1},
        {"(!B, A): H2 under QPSK, H6 under OQPSK", Y, NotX, 1, 5},
        {"(B, A): H2 as (!x, y) under QPSK, H6 under OQPSK", Y, X, 1, 5},
        {"(B, A) = (!x, !y): H2 retried under QPSK, H6 retried under OQPSK", NotY, NotX, 1, 1},
        {"(B', A): H2 as (!x, y) of OQPSK", Y, XAhead, 0, 1},
        {"(A, B'): H5, OQPSK only", X, YAhead, 0, 5},
        {"(!A, B') = (x, !y'): H5 retried, OQPSK only", X,
         [](const TBitPair& p) { return Cut(Ahead(Inverted(p.Second))); }, 0, 1},
    };
    for (const auto& row : rows) {
        const TBits A = row.A(c), B = row.B(c);
        EXPECT_EQ(DetectNsc12K8(A.data(), B.data(), 0, kN), row.Qpsk) << "QPSK " << row.Arrangement;
        EXPECT_EQ(DetectNsc12K8(A.data(), B.data(), 1, kN), row.Oqpsk) << "OQPSK " << row.Arrangement;
    }
}

// BPSK: the code outputs alternate in stream A; stream B is not looked at.
TEST(SyndromeDetectors, BpskPairOrderPhaseAndInversion) {
    const struct {
        const char* Name;
        TDetector Detect;
        const char* Code;
    } detectors[] = {{"Nsc12Bpsk", DetectNsc12Bpsk, "Nsc12"},
                     {"Ssc12Bpsk", DetectSsc12Bpsk, "Ssc12"},
                     {"Nsc12K8Bpsk", DetectNsc12K8Bpsk, "Nsc12K8"}};
    const TBits noise = fixture::RandomBits(kNB, 23);
    for (const auto& d : detectors) {
        const TBitPair c = CodeArms(d.Code, 24);
        const bool k8 = std::string(d.Code) == "Nsc12K8";
        const struct {
            bool SecondFirst, Invert;
            std::size_t Skip;
            int32_t Result;
        } rows[] = {
            {false, false, 0, 1}, {false, false, 1, 1}, {true, false, 0, 3},
            {true, false, 1, 3},  {false, true, 0, 1},  {true, true, 1, k8 ? 1 : 3},
        };
        for (const auto& row : rows) {
            TBits a = fixture::Serialise(c, row.SecondFirst);
            if (row.Invert)
                a = Inverted(a);
            a = Cut(TBits(a.begin() + static_cast<std::ptrdiff_t>(row.Skip), a.end()), kNB);
            EXPECT_EQ(d.Detect(a.data(), noise.data(), 2, kNB), row.Result)
                << d.Name << " second first " << row.SecondFirst << " inverted " << row.Invert << " skip "
                << row.Skip;
        }
    }
}

// Exact thresholds. A stream pair of zeros for K symbols, then (A = 0, B =
// 1000 repeated), which breaks every check of every arrangement: the H1 count
// is K - 20 (K=7, K=8) or K - 70 (Sys36), the start transient of the zero
// streams, and no other arrangement counts more.
TEST(SyndromeDetectors, CountEqualToTheThresholdIsNotEnough) {
    const struct {
        TNamed D;
        std::size_t Transient;
        std::size_t Threshold;
    } rows[] = {{{"Nsc12", DetectNsc12}, 20, 80},
                {{"Ssc12", DetectSsc12}, 70, 10},
                {{"Nsc12K8", DetectNsc12K8}, 20, 80}};
    for (const auto& row : rows) {
        for (const std::size_t count : {row.Threshold, row.Threshold + 1}) {
            const std::size_t K = count + row.Transient;
            TBits A(kN, 0), B(kN, 0);
            for (std::size_t k = K; k < kN; ++k)
                B[k] = (k - K) % 4 == 0;
            EXPECT_EQ(row.D.Detect(A.data(), B.data(), 0, kN), count > row.Threshold ? 1 : 0)
                << row.D.Name << " count " << count;
        }
    }
}

// The same for BPSK: stream A holds zero pairs for K pairs, then 01000 repeated.
TEST(SyndromeDetectors, BpskCountEqualToTheThresholdIsNotEnough) {
    const struct {
        TNamed D;
        std::size_t Transient;
        std::size_t Threshold;
    } rows[] = {{{"Nsc12Bpsk", DetectNsc12Bpsk}, 20, 20},
                {{"Ssc12Bpsk", DetectSsc12Bpsk}, 70, 15},
                {{"Nsc12K8Bpsk", DetectNsc12K8Bpsk}, 20, 80}};
    for (const auto& row : rows) {
        for (const std::size_t count : {row.Threshold, row.Threshold + 1}) {
            const std::size_t K = count + row.Transient;
            TBits A(kNB, 0);
            for (std::size_t k = 2 * K; k < kNB; ++k)
                A[k] = (k - 2 * K) % 5 == 1;
            EXPECT_EQ(row.D.Detect(A.data(), nullptr, 2, kNB), count > row.Threshold ? 1 : 0)
                << row.D.Name << " count " << count;
        }
    }
}

// Noise at the edge of detection: amplitude 64, Gaussian noise of the given
// deviation on every sample (fixed seed). The errors grow with the deviation
// on the same noise draws, so a detector that finds its code at `Found` and
// misses it half a step later sits right at its threshold.
TEST(SyndromeDetectors, NoiseAtTheEdgeOfDetection) {
    const struct {
        TNamed D;
        const char* Code;
        bool Bpsk;
        double Found;
    } rows[] = {
        {{"Nsc12", DetectNsc12}, "Nsc12", false, 53.5},
        {{"Ssc12", DetectSsc12}, "Ssc12", false, 39.0},
        {{"Ssc34", DetectSsc34}, "Ssc34", false, 36.5},
        {{"Ssc34A", DetectSsc34A}, "Ssc34A", false, 35.0},
        {{"Ssc78", DetectSsc78}, "Ssc78", false, 31.0},
        {{"Ssc78A", DetectSsc78A}, "Ssc78A", false, 31.0},
        {{"Nsc12K8", DetectNsc12K8}, "Nsc12K8", false, 50.0},
        {{"Nsc12Bpsk", DetectNsc12Bpsk}, "Nsc12", true, 58.5},
        {{"Ssc12Bpsk", DetectSsc12Bpsk}, "Ssc12", true, 40.0},
        {{"Nsc12K8Bpsk", DetectNsc12K8Bpsk}, "Nsc12K8", true, 51.5},
    };
    for (const auto& row : rows) {
        const TBitPair arms = CodeArms(row.Code, 42);
        for (const double sigma : {row.Found, row.Found + 0.5}) {
            fixture::TChannel channel;
            channel.NoiseSigma = sigma;
            channel.NoiseSeed = 3;
            const std::vector<uint8_t> rec =
                row.Bpsk ? fixture::ModulateBpsk(fixture::Serialise(arms, false), channel, kNB)
                         : fixture::ModulateQpsk(arms, false, channel, kN);
            const std::size_t n = rec.size() / 2;
            std::vector<uint8_t> A(n), B(n);
            MakeHardDecisions(rec.data(), n, 0, A.data(), B.data());
            EXPECT_EQ(row.D.Detect(A.data(), B.data(), 0, n), sigma == row.Found ? 1 : 0)
                << row.D.Name << " sigma " << sigma;
        }
    }
}

// The length of the prefix that a detector looks at, with its threshold. The
// streams hold random bits, then a stretch of 40 symbols with information 0 and
// second output (or parity) 1, which fails every check, then from symbol P a
// codeword started from the zero state. By linearity a check from P on sees only
// the stretch's ones still in its register: the last check to fail is at P + 5
// (K=7: second-output taps at delays 0, 1, 2, 3, 6), at P + 6 (K=8: delays 0, 2,
// 5, 6, 7) or at P - 1 (systematic: the parity bit itself), so with the window
// of 16 or 36 positions a detector that looks at n positions counts n - P - d,
// d = 21, 22 or 35. Every other trial sees no codeword; the rotated ones meet
// the stretch with the outputs exchanged or inverted and count no more.
TEST(SyndromeDetectors, PrefixLengthAndThresholdAtItsEnd) {
    const struct {
        TNamed D;
        const char* Code;
        int32_t Type;
        std::size_t Positions;
        std::size_t D0;
        std::size_t Threshold;
    } rows[] = {
        {{"Nsc12", DetectNsc12}, "Nsc12", 0, 16384, 21, 80},
        {{"Nsc12 OQPSK", DetectNsc12}, "Nsc12", 1, 16384, 21, 80},
        {{"Ssc12", DetectSsc12}, "Ssc12", 0, 16384, 35, 10},
        {{"Nsc12K8", DetectNsc12K8}, "Nsc12K8", 0, 16384, 22, 80},
        {{"Nsc12Bpsk", DetectNsc12Bpsk}, "Nsc12", 2, 8160, 21, 20},
        {{"Ssc12Bpsk", DetectSsc12Bpsk}, "Ssc12", 2, 8160, 35, 15},
        {{"Nsc12K8Bpsk", DetectNsc12K8Bpsk}, "Nsc12K8", 2, 16384, 22, 80},
    };
    constexpr std::size_t kStretch = 40;
    for (const auto& row : rows) {
        const bool bpsk = row.Type == 2;
        for (const std::size_t count : {row.Threshold + 1, row.Threshold}) {
            const std::size_t P = row.Positions - row.D0 - count;
            const TBitPair code = CodeArms(row.Code, 31);
            TBitPair arms{fixture::RandomBits(kN, 32), fixture::RandomBits(kN, 33)};
            for (std::size_t t = P - kStretch; t < P; ++t) {
                arms.First[t] = 0;
                arms.Second[t] = 1;
            }
            for (std::size_t t = P; t < kN; ++t) {
                arms.First[t] = code.First[t - P];
                arms.Second[t] = code.Second[t - P];
            }
            const TBits A = bpsk ? Cut(fixture::Serialise(arms, false), kNB) : arms.First;
            const TBits& B = arms.Second;
            EXPECT_EQ(row.D.Detect(A.data(), B.data(), row.Type, bpsk ? kNB : kN),
                      count > row.Threshold ? 1 : 0)
                << row.D.Name << " count " << count;
        }
    }
}

// Exact thresholds of the punctured detectors. Outside stretches of c clean
// groups the parity bit of every other group is flipped, and always that of the
// groups next to a stretch. A flipped parity bit fails its own check alone, so
// between two flipped groups the window (63 or 89 positions) counts 3(c + 1) - 63
// or 7(c + 1) - 89 positions, and after the last flipped group g the tail counts
// 16384 - (3g + 2) - 63. So in the rate-3/4 layout a count is a multiple of 3 or
// 2 more than one: 40 cannot occur, and 39 and 41 pin the threshold. The
// rate-7/8 count of 400 takes four stretches. The alternate flips keep every
// other trial from a run as well: in the rate-3/4 layout (!A, B) fails exactly
// the checks that (A, B) passes.
TEST(SyndromeDetectors, PuncturedCountAtTheThreshold) {
    struct TStretch {
        std::size_t First, Groups;
    };
    const struct {
        TNamed D;
        const char* Code;
        std::size_t Count;
        std::vector<TStretch> Clean;
    } rows[] = {
        {{"Ssc34", DetectSsc34}, "Ssc34", 39, {{100, 33}}},
        {{"Ssc34", DetectSsc34}, "Ssc34", 41, {{5427, 100}}},
        {{"Ssc34A", DetectSsc34A}, "Ssc34A", 39, {{100, 33}}},
        {{"Ssc34A", DetectSsc34A}, "Ssc34A", 41, {{5427, 100}}},
        {{"Ssc78", DetectSsc78}, "Ssc78", 400, {{100, 26}, {127, 26}, {154, 26}, {181, 26}}},
        {{"Ssc78", DetectSsc78}, "Ssc78", 401, {{100, 69}}},
        {{"Ssc78A", DetectSsc78A}, "Ssc78A", 400, {{100, 26}, {127, 26}, {154, 26}, {181, 26}}},
        {{"Ssc78A", DetectSsc78A}, "Ssc78A", 401, {{100, 69}}},
    };
    for (const auto& row : rows) {
        const std::string code = row.Code;
        const bool rate78 = code == "Ssc78" || code == "Ssc78A";
        const bool parityOnB = code == "Ssc34A" || code == "Ssc78A";
        const std::size_t symbolsPerGroup = rate78 ? 4 : 2;
        const std::size_t threshold = rate78 ? 400 : 40;
        TBitPair arms = CodeArms(row.Code, 34);
        TBits& parityArm = parityOnB ? arms.Second : arms.First;
        for (std::size_t g = 0; g < kN / symbolsPerGroup; ++g) {
            bool clean = false;
            bool next = false;
            for (const TStretch& s : row.Clean) {
                clean = clean || (g >= s.First && g < s.First + s.Groups);
                next = next || g + 1 == s.First || g == s.First + s.Groups;
            }
            if (!clean && (next || g % 2 == 0))
                parityArm[g * symbolsPerGroup + symbolsPerGroup - 1] ^= 1;
        }
        const TBits A = Cut(arms.First), B = Cut(arms.Second);
        for (const int32_t type : {0, 1})
            EXPECT_EQ(row.D.Detect(A.data(), B.data(), type, kN), row.Count > threshold ? 1 : 0)
                << row.D.Name << " count " << row.Count << " type " << type;
    }
}

// Under OQPSK a trial with a delayed stream fills positions 1.. only, and
// position 0 keeps what the trial before left there. A = 0 and B = 1 up to
// symbol K - 1, A[K] = B[K] = 1, then random: H2 (!B', A) sees zeros up to K - 1
// and fails at K, with H1's (A[0], B[0]) = (0, 1) at position 0; stepped from
// the start values 0x55, its last failing check is then at 6 (at 4 with zeros
// there), so it counts K - 22. H4 (!A, B) sees ones up to K - 1 (last start-up
// failure at 3, counting K - 19) and fails at K. So K = 102 leaves H2 at 80 and
// H4 finds (1, 1) with 83: result 3; K = 103 gives H2 81: result 1.
TEST(SyndromeDetectors, DelayedTrialKeepsPositionZeroOfTheTrialBefore) {
    const struct {
        std::size_t K;
        int32_t Result;
    } rows[] = {{102, 3}, {103, 1}};
    for (const auto& row : rows) {
        TBits A = fixture::RandomBits(kN, 35), B = fixture::RandomBits(kN, 36);
        for (std::size_t t = 0; t < row.K; ++t) {
            A[t] = 0;
            B[t] = 1;
        }
        A[row.K] = 1;
        B[row.K] = 1;
        EXPECT_EQ(DetectNsc12(A.data(), B.data(), 1, kN), row.Result) << "K " << row.K;
    }
}

} // namespace
