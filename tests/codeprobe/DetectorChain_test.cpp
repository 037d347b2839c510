// The chain of each modulation with stand-in detectors: order of the steps,
// where it stops, and the report text of every result.
#include "DetectorChain.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

enum TId {
    Nsc12,
    Nsc34,
    Nsc56,
    Nsc78,
    Nsc23,
    Nsc34Dvb,
    Nsc23Dvb,
    Nsc56Dvb,
    Nsc78Dvb,
    Ssc12,
    Ssc34,
    Ssc78,
    Ssc34A,
    Ssc78A,
    Nsc12K8,
    BlockQpsk,
    Nsc12Bpsk,
    Ssc12Bpsk,
    Nsc12K8Bpsk,
    BlockBpsk,
    Trellis23,
    Block8psk,
    Ldpc8pskConventional,
    Block16qamEn300744,
    Block16qamAha,
    kIds
};

// What each stand-in returns, the calls it saw, and the n that frame detectors leave.
int32_t gResult[kIds];
// Detector calls in the order the chain made them; tests compare this against the expected step
// sequence.
std::vector<TId> gCalls;
std::vector<int32_t> gTypes;
std::vector<int32_t> gSizes;
constexpr int32_t kN = 4321;

template <TId id> int32_t Typed(const uint8_t*, const uint8_t*, int32_t type, std::size_t) {
    gCalls.push_back(id);
    gTypes.push_back(type);
    return gResult[id];
}
template <TId id> int32_t Pair(const uint8_t*, const uint8_t*, std::size_t) {
    gCalls.push_back(id);
    return gResult[id];
}
template <TId id> int32_t Frame(const uint8_t*, const uint8_t*, int32_t SIZE, int32_t* n, std::size_t) {
    gCalls.push_back(id);
    gSizes.push_back(SIZE);
    if (gResult[id] != 0)
        *n = kN;
    return gResult[id];
}
int32_t FrameQpsk(const uint8_t*, const uint8_t*, int32_t type, int32_t SIZE, int32_t* n, std::size_t) {
    gCalls.push_back(BlockQpsk);
    gTypes.push_back(type);
    gSizes.push_back(SIZE);
    if (gResult[BlockQpsk] != 0)
        *n = kN;
    return gResult[BlockQpsk];
}
int32_t FrameBpsk(const uint8_t*, int32_t SIZE, int32_t* n, std::size_t) {
    gCalls.push_back(BlockBpsk);
    gSizes.push_back(SIZE);
    if (gResult[BlockBpsk] != 0)
        *n = kN;
    return gResult[BlockBpsk];
}

const TDetectorSet kStandIns{
    .Nsc12 = Typed<Nsc12>,
    .Nsc34 = Typed<Nsc34>,
    .Nsc78 = Typed<Nsc78>,
    .Ssc12 = Typed<Ssc12>,
    .Ssc34 = Typed<Ssc34>,
    .Ssc78 = Typed<Ssc78>,
    .Ssc34A = Typed<Ssc34A>,
    .Ssc78A = Typed<Ssc78A>,
    .Nsc12K8 = Typed<Nsc12K8>,
    .Nsc56 = Pair<Nsc56>,
    .Nsc23 = Pair<Nsc23>,
    .Nsc34Dvb = Pair<Nsc34Dvb>,
    .Nsc23Dvb = Pair<Nsc23Dvb>,
    .Nsc56Dvb = Pair<Nsc56Dvb>,
    .Nsc78Dvb = Pair<Nsc78Dvb>,
    .Nsc12Bpsk = Typed<Nsc12Bpsk>,
    .Ssc12Bpsk = Typed<Ssc12Bpsk>,
    .Nsc12K8Bpsk = Typed<Nsc12K8Bpsk>,
    .Trellis23 = Pair<Trellis23>,
    .BlockQpsk = FrameQpsk,
    .BlockBpsk = FrameBpsk,
    .Block8psk = Frame<Block8psk>,
    .Ldpc8pskConventional = Frame<Ldpc8pskConventional>,
    .Block16qamEn300744 = Frame<Block16qamEn300744>,
    .Block16qamAha = Frame<Block16qamAha>,
};

class ChainTest : public ::testing::Test {
  protected:
    // Sets every result to 0 (nothing found) and empties the logs; loops inside one test call it
    // again so each case starts fresh.
    void SetUp() override {
        for (auto& r : gResult)
            r = 0;
        gCalls.clear();
        gTypes.clear();
        gSizes.clear();
    }
    std::string Run(int32_t type, int32_t SIZE = 0) {
        const uint8_t a = 0, b = 0;
        return RunDetectorChain(&a, &b, 1, type, SIZE, kStandIns);
    }
};

// The report when no detector of the type finds anything.
const std::string kNone = "\nПУ код не определен\n";

// QPSK and OQPSK steps 1..15 with their texts for m = 1, 3, 5, 7 ("" = nothing).
struct TQpskRow {
    TId Id;
    // Text columns for m = 1, 3, 5, 7; the DVB rows leave the last two empty, so those results
    // produce no report text.
    const char* Text[4];
};
// Rows in chain order: step k is the k-th call expected before the chain stops.
const TQpskRow kQpskRows[] = {
    {Nsc12, {"НСК 1/2\nAB \n", "НСК 1/2\nBA \n", "НСК 1/2\nAB инверсия\n", "НСК 1/2\nBA инверсия\n"}},
    {Nsc34, {"НСК 3/4\n \n", "НСК 3/4\n \n", "НСК 3/4\n инверсия\n", "НСК 3/4\n инверсия\n"}},
    {Nsc56, {"НСК 5/6\n \n", "НСК 5/6\n \n", "НСК 5/6\n инверсия\n", "НСК 5/6\n инверсия\n"}},
    {Nsc78, {"НСК 7/8\nAB \n", "НСК 7/8\nBA \n", "НСК 7/8\nAB инверсия\n", "НСК 7/8\nBA инверсия\n"}},
    {Nsc23, {"НСК 2/3\n \n", "НСК 2/3\n \n", "НСК 2/3\n инверсия\n", "НСК 2/3\n инверсия\n"}},
    {Nsc34Dvb, {"НСК 3/4 DVB\n \n", "НСК 3/4 DVB\n \n", "", ""}},
    {Nsc23Dvb, {"НСК 2/3 DVB\nAB \n", "НСК 2/3 DVB\nBA \n", "", ""}},
    {Nsc56Dvb, {"НСК 5/6 DVB\n \n", "НСК 5/6 DVB\n \n", "", ""}},
    {Nsc78Dvb, {"НСК 7/8 DVB\nAB \n", "НСК 7/8 DVB\nBA \n", "", ""}},
    {Ssc12, {"ССК 1/2 \nAB \n", "ССК 1/2 \nBA \n", "ССК 1/2 \nAB инверсия\n", "ССК 1/2 \nBA инверсия\n"}},
    {Ssc34, {"ССК 3/4 \nAB \n", "ССК 3/4 \nBA \n", "ССК 3/4 \nAB инверсия\n", "ССК 3/4 \nBA инверсия\n"}},
    {Ssc78, {"ССК 7/8 \n \n", "ССК 7/8 \n \n", "ССК 7/8 \n инверсия\n", "ССК 7/8 \n инверсия\n"}},
    {Ssc34A, {"ССК 34A \nAB \n", "ССК 34A \nBA \n", "ССК 34A \nAB инверсия\n", "ССК 34A \nBA инверсия\n"}},
    {Ssc78A, {"ССК 7/8A \n \n", "ССК 7/8A \n \n", "ССК 7/8A \n инверсия\n", "ССК 7/8A \n инверсия\n"}},
    {Nsc12K8,
     {"НСК 1/2 K=8\n \n", "НСК 1/2 K=8\n \n", "НСК 1/2 K=8\n инверсия\n", "НСК 1/2 K=8\n инверсия\n"}},
};

// Which text column (m = 1, 3, 5, 7 -> 0..3) a result selects: under QPSK
// 1 and 5 give m = 1, 3 and 7 give m = 3; under OQPSK 1, 3, 5, 7 give m = 5, 7, 1, 3.
const std::map<int32_t, int> kQpskColumn = {{1, 0}, {3, 1}, {5, 0}, {7, 1}};
// Example: OQPSK result 1 selects column 2, the "AB инверсия" text, while result 5 selects column
// 0, the plain "AB" text.
const std::map<int32_t, int> kOqpskColumn = {{1, 2}, {3, 3}, {5, 0}, {7, 1}};

// Covers 2 types × 15 steps × 4 results = 120 cases, each with only one detector reporting.
TEST_F(ChainTest, QpskAndOqpskStepTexts) {
    for (const int32_t type : {0, 1}) {
        const auto& column = type == 0 ? kQpskColumn : kOqpskColumn;
        for (std::size_t step = 0; step < std::size(kQpskRows); ++step) {
            for (const auto& [r, col] : column) {
                SetUp();
                gResult[kQpskRows[step].Id] = r;
                // Example: type 1, step 0 (Nsc12), r = 3 selects column 3 and expects "НСК 1/2\nBA
                // инверсия\n".
                EXPECT_EQ(Run(type), kQpskRows[step].Text[col])
                    << "type " << type << " step " << step + 1 << " r " << r;
                // Every earlier step ran, nothing after the finding one.
                ASSERT_EQ(gCalls.size(), step + 1);
                // The prefix of calls must follow kQpskRows exactly, so moving a step changes
                // every later case.
                for (std::size_t k = 0; k <= step; ++k)
                    EXPECT_EQ(gCalls[k], kQpskRows[k].Id);
            }
        }
    }
}

TEST_F(ChainTest, QpskResultsWithoutTextEndTheChainSilently) {
    // m even (results 2, 4, 6) writes nothing; OQPSK DVB results end with an empty report.
    for (const int32_t r : {2, 4, 6}) {
        SetUp();
        // Nsc12 is the first step, so a single logged call shows the chain stopped at once on an
        // even result.
        gResult[Nsc12] = r;
        EXPECT_EQ(Run(0), "");
        EXPECT_EQ(gCalls.size(), 1u);
    }
    SetUp();
    // Under OQPSK, result 1 maps to column 2, which is empty for the DVB rows.
    gResult[Nsc34Dvb] = 1;
    EXPECT_EQ(Run(1), "");
    // The last call being Nsc34Dvb shows the chain ended there and did not go on to BlockQpsk.
    EXPECT_EQ(gCalls.back(), Nsc34Dvb);
    SetUp();
    gResult[Nsc78Dvb] = 3;
    EXPECT_EQ(Run(1), "");
}

TEST_F(ChainTest, QpskTypeReachesTheTypedDetectors) {
    Run(1);
    ASSERT_FALSE(gTypes.empty());
    for (const int32_t t : gTypes)
        EXPECT_EQ(t, 1);
    // 16 calls: the 15 step detectors of kQpskRows followed by BlockQpsk.
    EXPECT_EQ(gCalls.size(), 16u);
    EXPECT_EQ(gCalls.back(), BlockQpsk);
}

// With nothing found every detector of the type runs, once and in its order.
TEST_F(ChainTest, NothingFound) {
    const std::vector<TId> qpsk = {Nsc12,    Nsc34, Nsc56, Nsc78, Nsc23,  Nsc34Dvb, Nsc23Dvb, Nsc56Dvb,
                                   Nsc78Dvb, Ssc12, Ssc34, Ssc78, Ssc34A, Ssc78A,   Nsc12K8,  BlockQpsk};
    const struct {
        int32_t Type;
        std::vector<TId> Calls;
    } rows[] = {
        {0, qpsk},
        {1, qpsk},
        {2, {Nsc12Bpsk, Ssc12Bpsk, Nsc12K8Bpsk, BlockBpsk}},
        {3, {Trellis23, Block8psk, Ldpc8pskConventional}},
        {4, {Block16qamEn300744, Block16qamAha}},
    };
    for (const auto& row : rows) {
        SetUp();
        // Types 0 and 1 share one list; types 2, 3 and 4 each run their own shorter set.
        EXPECT_EQ(Run(row.Type), kNone) << row.Type;
        EXPECT_EQ(gCalls, row.Calls) << row.Type;
    }
}

// The code lines of the frame detectors (the BPSK, QPSK and OQPSK wording).
const std::map<int32_t, std::string> kCodeLines = {
    {1, "TPC (64,57)x(64,57) | (32,26)x(32,26)x(4,3)\n"},
    {2, "TPC (64,57)x(46,39)\n"},
    {3, "TPC (15,10)x(16,11)x(16,11)\n"},
    {4, "TPC (54,47)x(54,47)\n"},
    {6, "TPC (128,120)x(128,120)\n"},
    {7, "TPC (64,63)x(63,61)\n"},
    {8, "TPC (58,51)x(56,48)\n"},
    {9, "TPC (64,57)x(15,13)\n"},
    {10, "TPC (16,15)x(16,15)x14\n"},
    {11, "TPC (28,22)x(32,26)x(4,3)x7\n"},
    {12, "TPC (28,22)x(32,26)x(4,3)x7 ADD\n"},
    {13, "TPC (64,57)x(64,57)-33\n"},
    {14, "TPC (64,57)x(64,63)\n"},
    {15, "TPC (56,55)x(22x21)\n"},
    {20, "TPC (64,57)x(64,57) X 4321\n"},
    {22, "TPC (28,26)x(32,26)x(4,3) X 4321\n"},
    {23, "TPC (28,26)x(32,26)x(4,3) X 4321 ADD\n"},
    {30, "TPC (32,26)x(32,21) X 4321\n"},
    {40, "LDPC период 4321\n"},
};

TEST_F(ChainTest, BpskStepsAndCodeLines) {
    const struct {
        TId Id;
        const char* Text1;
        const char* Text3;
    } rows[] = {
        {Nsc12Bpsk, "НСК 1/2 \nAB \n", "НСК 1/2 \nBA \n"},
        {Ssc12Bpsk, "ССК 1/2 \nAB \n", "ССК 1/2 \nBA \n"},
        {Nsc12K8Bpsk, "НСК 1/2 K=8\nAB \n", "НСК 1/2 K=8\nBA \n"},
    };
    for (std::size_t step = 0; step < std::size(rows); ++step) {
        // Result 1 gives the AB text and 3 the BA text; 5 and 2 give nothing, but each still stops
        // the chain at that step.
        for (const int32_t r : {1, 3, 5, 2}) {
            SetUp();
            gResult[rows[step].Id] = r;
            const std::string expected = r == 1 ? rows[step].Text1 : r == 3 ? rows[step].Text3 : "";
            EXPECT_EQ(Run(2), expected);
            EXPECT_EQ(gCalls.size(), step + 1);
        }
    }
    for (const auto& [code, line] : kCodeLines) {
        SetUp();
        gResult[BlockBpsk] = code;
        // Example: code 20 reads "TPC (64,57)x(64,57) X 4321\n", with kN supplied by FrameBpsk.
        EXPECT_EQ(Run(2, 1), line);
        EXPECT_EQ(gSizes, std::vector<int32_t>{1});
    }
}

TEST_F(ChainTest, QpskFrameCodeAndStreamLine) {
    // h = 0 on (A, B) reads "BA", h = 1 on (B, A) reads "AB" (QPSK keeps one bit of h).
    const struct {
        int32_t Type, H;
        const char* Line;
    } rows[] = {
        {0, 0, "BA\n"},          {0, 1, "AB\n"},          {0, 2, "BA\n"}, {0, 3, "AB\n"},
        {1, 0, "BA инверсия\n"}, {1, 1, "AB инверсия\n"}, {1, 2, "BA\n"}, {1, 3, "AB\n"},
    };
    for (const auto& row : rows) {
        for (const auto& [code, line] : kCodeLines) {
            SetUp();
            // The code sits in the low byte and H from bit 8 up; e.g. code 40 with H 3 gives 40 |
            // 768 = 808.
            gResult[BlockQpsk] = code | (row.H << 8);
            // The expected report is the code line followed by the stream line; under OQPSK only H
            // 0 and 1 add "инверсия".
            EXPECT_EQ(Run(row.Type, 1), line + row.Line) << row.Type << " " << row.H << " " << code;
            EXPECT_EQ(gSizes, std::vector<int32_t>{1});
            EXPECT_EQ(gTypes.back(), row.Type);
        }
    }
}

TEST_F(ChainTest, EightPsk) {
    const struct {
        TId Id;
        int32_t Result;
        std::string Text;
    } rows[] = {
        {Trellis23, 1, "Trellis 2/3 \nAB/BA инверсия\n"},
        {Trellis23, 5, "Trellis 2/3 \nAB/BA\n"},
        {Trellis23, 3, ""},
        {Block8psk, 2, "TPC (64,57)x(46,39)\n\n"},
        {Block8psk, 2 | (2 << 8), "TPC (64,57)x(46,39)\nинверсия\n"},
        {Block8psk, 2 | (1 << 8), "TPC (64,57)x(46,39)\n"},
        {Block8psk, 20 | (2 << 8), "TPC (64,57)x(64,57) X 4321\nинверсия\n"},
        {Block8psk, 40, "LDPC период 4321 Gray\n\n"},
        {Block8psk, 30, "\n"}, // no line for code 30 here
        {Ldpc8pskConventional, 40, "LDPC период 4321 conventional Gray\n\n"},
        {Ldpc8pskConventional, 40 | (2 << 8), "LDPC период 4321 conventional Gray\nинверсия\n"},
        {Ldpc8pskConventional, 2, "\n"},
    };
    for (const auto& row : rows) {
        SetUp();
        gResult[row.Id] = row.Result;
        EXPECT_EQ(Run(3, 1), row.Text) << row.Id << " " << row.Result;
        // Confirms the chain stopped on the row's detector; an earlier 8PSK detector returned 0
        // and fell through to it.
        EXPECT_EQ(gCalls.back(), row.Id);
    }
}

TEST_F(ChainTest, SixteenQam) {
    const struct {
        TId Id;
        int32_t Result;
        std::string Text;
    } rows[] = {
        {Block16qamEn300744, 1 | (2 << 8),
         "TPC (64,57)x(64,57) | (32,26)x(32,26)x(4,3)\nинверсия\nEN 300 744\n"},
        {Block16qamEn300744, 1, "TPC (64,57)x(64,57) | (32,26)x(32,26)x(4,3)\n\nEN 300 744\n"},
        {Block16qamEn300744, 40, "LDPC период 4321\n\nEN 300 744\n"},
        {Block16qamEn300744, 30 | (3 << 8), "EN 300 744\n"},
        {Block16qamAha, 13 | (2 << 8), "TPC (64,57)x(64,57)-33\nинверсия\nCOMTECH AHA\n"},
        {Block16qamAha, 23, "TPC (28,26)x(32,26)x(4,3) X 4321 ADD\n\nCOMTECH AHA\n"},
    };
    for (const auto& row : rows) {
        SetUp();
        gResult[row.Id] = row.Result;
        EXPECT_EQ(Run(4, 1), row.Text) << row.Id << " " << row.Result;
        EXPECT_EQ(gCalls.back(), row.Id);
    }
}

} // namespace
