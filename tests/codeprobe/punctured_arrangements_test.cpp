// Which result each punctured detector gives for a clean code that sits on a given arrangement of the
// streams and starts at a given phase: its trial order, its results, its phases and delayed streams.
// Expected results come from a separate model of the detectors, punctured_model.py (textbook encoder, a
// Viterbi pass of its own, the trial lists as written). Where an earlier trial takes the code first, the
// comment says why.
#include "Detectors.h"
#include "FixturePunct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fixture;

enum TDetector { Nsc34, Nsc78, Nsc56, Nsc23, Nsc34Dvb, Nsc23Dvb, Nsc56Dvb, Nsc78Dvb };

struct TCodeOf {
    const char* Name;
    TPuncturePattern Pattern;
    bool QArmIsP; // the DVB placements take the Q arm as the detector's P stream
};

const TCodeOf kCodeOf[] = {
    {"Nsc34", kPlain34, false}, {"Nsc78", kPlain78, false}, {"Nsc56", kPlain56, false},
    {"Nsc23", kPlain23, false}, {"Nsc34Dvb", kDvb34, true}, {"Nsc23Dvb", kDvb23, true},
    {"Nsc56Dvb", kDvb56, true}, {"Nsc78Dvb", kDvb78, true},
};

int32_t Detect(TDetector d, const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    switch (d) {
    case Nsc34:
        return DetectNsc34(A, B, type, N);
    case Nsc78:
        return DetectNsc78(A, B, type, N);
    case Nsc56:
        return DetectNsc56(A, B, N);
    case Nsc23:
        return DetectNsc23(A, B, N);
    case Nsc34Dvb:
        return DetectNsc34Dvb(A, B, N);
    case Nsc23Dvb:
        return DetectNsc23Dvb(A, B, N);
    case Nsc56Dvb:
        return DetectNsc56Dvb(A, B, N);
    case Nsc78Dvb:
        return DetectNsc78Dvb(A, B, N);
    }
    return -1;
}

struct TCase {
    TDetector Detector;
    int32_t Type; // 0 QPSK, 1 OQPSK
    const char* P;
    const char* Q; // the arrangement that carries the code: "A", "!B", "B'" (B[k-1]), "!B'"
    int Phase;     // the code's first group starts at symbol Phase (+1 with a delayed stream)
    int32_t Expected;
};

constexpr std::size_t N = 16384;

// Streams A and B on which the arrangement (P, Q) reads the clean code from the phase on; the symbols
// before it are random.
struct TStreams {
    std::vector<uint8_t> A = RandomBits(N, 5), B = RandomBits(N, 6);

    explicit TStreams(const TCase& c) {
        const TCodeOf& code = kCodeOf[c.Detector];
        const std::string p = c.P, q = c.Q;
        const bool delayed = p.ends_with('\'') || q.ends_with('\'');
        const std::size_t first = static_cast<std::size_t>(c.Phase) + (delayed ? 1 : 0);
        const TBitPair arms = PuncturedArms(code.Pattern, N, 7);
        Place(p, code.QArmIsP ? arms.Second : arms.First, first);
        Place(q, code.QArmIsP ? arms.First : arms.Second, first);
    }

    // Stream k of the arrangement is `bits`[k - first] for k = first .. N-1.
    void Place(const std::string& name, const TBits& bits, std::size_t first) {
        const bool invert = name[0] == '!';
        const std::string s = invert ? name.substr(1) : name;
        std::vector<uint8_t>& dst = s[0] == 'A' ? A : B;
        const std::size_t delay = s.ends_with('\'') ? 1 : 0;
        for (std::size_t k = first; k < N; ++k)
            dst[k - delay] = static_cast<uint8_t>(bits[k - first] ^ (invert ? 1 : 0));
    }
};

const TCase kCases[] = {
    {Nsc34, 0, "A", "B", 0, 1},
    {Nsc34, 0, "!B", "A", 1, 1},
    // The 171/133 code of the period-3 input 110 is 1 on the 133 output of two steps in three and 0 on
    // the 171 output: it flips exactly the P bits of this placement, so (!B, A) also reads the
    // exchanged streams.
    {Nsc34, 0, "B", "A", 1, 1},
    {Nsc34, 0, "!A", "B", 1, 1}, // the complement of a codeword is a codeword: (A, B)
    {Nsc34, 0, "A", "B'", 1, 0},
    {Nsc34, 0, "!B'", "A", 1, 0},
    {Nsc34, 1, "A", "B", 0, 5},
    {Nsc34, 1, "!B'", "A", 1, 5},
    {Nsc34, 1, "B'", "A", 0, 5}, // (!B', A), by the period-3 input
    {Nsc34, 1, "!A", "B", 1, 5}, // (A, B), the complement
    {Nsc34, 1, "A", "B'", 0, 1},
    {Nsc34, 1, "!B", "A", 1, 1},
    {Nsc34, 1, "!B", "!A", 0, 1}, // (!B, A), by the period-3 input
    {Nsc34, 1, "!A", "B'", 1, 1}, // (A, B'), the complement
    {Nsc34, 1, "B", "A", 1, 1},   // (!B, A), by the period-3 input
    {Nsc78, 0, "A", "B", 0, 3},
    {Nsc78, 0, "!B", "A", 1, 3},
    {Nsc78, 0, "B", "A", 2, 1},
    {Nsc78, 0, "!A", "B", 3, 1},
    {Nsc78, 0, "A", "B'", 3, 0},
    {Nsc78, 0, "!B'", "A", 3, 0},
    {Nsc78, 1, "A", "B", 0, 7},
    {Nsc78, 1, "!B'", "A", 1, 7},
    {Nsc78, 1, "B'", "A", 2, 5},
    {Nsc78, 1, "!A", "B", 3, 5},
    {Nsc78, 1, "A", "B'", 0, 3},
    {Nsc78, 1, "!B", "A", 1, 3},
    {Nsc78, 1, "!B", "!A", 2, 1},
    {Nsc78, 1, "!A", "B'", 3, 1},
    {Nsc78, 1, "B", "A", 3, 1}, // (!B, !A), the complement
    {Nsc56, 0, "A", "B", 0, 3},
    {Nsc56, 0, "!B", "A", 1, 3},
    // The exchanged streams come within 273 of a codeword on (!B, A) and (A, B), below 290: the first round
    // takes them; the result is 3 either way.
    {Nsc56, 0, "B", "A", 2, 3},
    {Nsc56, 0, "!A", "B", 0, 3},
    {Nsc56, 1, "A", "B", 2, 3}, // the modulation is ignored
    {Nsc23, 0, "A", "B", 0, 3},
    {Nsc23, 0, "!B", "A", 1, 3},
    {Nsc23, 0, "B", "A", 2, 3},
    {Nsc23, 0, "!A", "B", 0, 3},
    {Nsc23, 0, "A", "B'", 2, 0},
    {Nsc23, 0, "B'", "A", 2, 0},
    {Nsc34Dvb, 0, "A", "B", 0, 3},
    {Nsc34Dvb, 0, "!B", "A", 1, 3},
    {Nsc34Dvb, 0, "B", "A", 0, 1},
    {Nsc34Dvb, 0, "!A", "B", 1, 1},
    {Nsc34Dvb, 1, "!A", "B", 1, 1}, // no OQPSK arrangements: the same trials
    {Nsc34Dvb, 0, "A", "B'", 1, 0},
    {Nsc34Dvb, 0, "!B'", "A", 1, 0},
    {Nsc23Dvb, 0, "A", "B", 0, 3},
    {Nsc23Dvb, 0, "!B", "A", 1, 3},
    {Nsc23Dvb, 0, "B", "A", 2, 1},
    {Nsc23Dvb, 0, "!A", "B", 0, 1},
    // Three bits a period sent alternately on the two streams: B one symbol late is the serial stream
    // one bit late, the same placement two symbols on with the streams exchanged: (B, A) at phase 1.
    {Nsc23Dvb, 0, "A", "B'", 2, 1},
    {Nsc23Dvb, 0, "!B'", "A", 2, 0},
    {Nsc56Dvb, 0, "A", "B", 0, 3},
    {Nsc56Dvb, 0, "!B", "A", 1, 3},
    // The period-5 input 11010 flips exactly the bits of the Q arm (this placement's P): (!B, A) reads
    // a straight recording first.
    {Nsc56Dvb, 0, "B", "A", 2, 3},
    {Nsc56Dvb, 0, "!A", "B", 0, 3}, // (A, B), the complement
    {Nsc78Dvb, 0, "A", "B", 0, 3},
    {Nsc78Dvb, 0, "!B", "A", 1, 3},
    {Nsc78Dvb, 0, "B", "A", 2, 1},
    {Nsc78Dvb, 0, "!A", "B", 3, 1},
    {Nsc78Dvb, 1, "B", "A", 3, 1},
    {Nsc78Dvb, 0, "A", "B'", 3, 0},
    {Nsc78Dvb, 0, "!B'", "A", 3, 0},
};

class PuncturedDetector : public ::testing::TestWithParam<TDetector> {};

TEST_P(PuncturedDetector, ResultOfTheFirstArrangementThatReadsTheCode) {
    for (const TCase& c : kCases) {
        if (c.Detector != GetParam())
            continue;
        const TStreams s(c);
        EXPECT_EQ(Detect(c.Detector, s.A.data(), s.B.data(), c.Type, N), c.Expected)
            << kCodeOf[c.Detector].Name << (c.Type ? " OQPSK" : " QPSK") << " (" << c.P << ", " << c.Q
            << ") phase " << c.Phase;
    }
}

TEST(PuncturedDetectors, LastTrialReadsExactlyToTheEndOfTheStreams) {
    // The code on the last phase (one symbol later with a delayed stream): found when the streams end with
    // the pass's last group, not read at all when they end one symbol sooner. The streams are cut to their
    // length, so a read past the end is a fault (AddressSanitizer).
    struct TEdge {
        TCase Code;
        int StepsPerGroup, SymbolsPerGroup;
    } edges[] = {
        {{Nsc34, 1, "!A", "B'", 1, 1}, 3, 2},   {{Nsc78, 1, "!A", "B'", 3, 1}, 7, 4},
        {{Nsc56, 0, "!A", "B", 2, 3}, 5, 3},    {{Nsc23, 0, "!A", "B", 2, 3}, 4, 3},
        {{Nsc34Dvb, 0, "!A", "B", 1, 1}, 3, 2}, {{Nsc23Dvb, 0, "!A", "B", 2, 1}, 4, 3},
        {{Nsc56Dvb, 0, "!A", "B", 2, 3}, 5, 3}, {{Nsc78Dvb, 0, "!A", "B", 3, 1}, 7, 4},
    };
    for (const TEdge& e : edges) {
        const TCase& c = e.Code;
        const TStreams s(c);
        // Whole groups until 8192 trellis steps are filled, from the first symbol on.
        const std::size_t groups = (8192 + static_cast<std::size_t>(e.StepsPerGroup) - 1) /
                                   static_cast<std::size_t>(e.StepsPerGroup);
        const std::size_t first =
            static_cast<std::size_t>(c.Phase) + (std::string(c.Q).ends_with('\'') ? 1 : 0);
        const std::size_t end = first + groups * static_cast<std::size_t>(e.SymbolsPerGroup);
        for (const std::size_t n : {end, end - 1}) {
            const std::vector<uint8_t> A(s.A.begin(), s.A.begin() + static_cast<std::ptrdiff_t>(n));
            const std::vector<uint8_t> B(s.B.begin(), s.B.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_EQ(Detect(c.Detector, A.data(), B.data(), c.Type, n), n == end ? c.Expected : 0)
                << kCodeOf[c.Detector].Name << " on " << n << " symbols";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Trials, PuncturedDetector,
                         ::testing::Values(Nsc34, Nsc78, Nsc56, Nsc23, Nsc34Dvb, Nsc23Dvb, Nsc56Dvb,
                                           Nsc78Dvb),
                         [](const auto& info) { return std::string(kCodeOf[info.param].Name); });

} // namespace
