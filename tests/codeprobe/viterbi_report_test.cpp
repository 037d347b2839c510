// Punctured 171/133 recordings, plain and DVB-S placements, through carrier rotations, I/Q exchange and
// the OQPSK offset, end to end through the program: the exact report.
#include "FixtureGen.h"
#include "FixturePunct.h"
#include "FixtureReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fixture;

constexpr std::size_t kSymbols = 131072;
constexpr const char* kNotFound = "\nПУ код не определен\n";

// What the receiver's arms make of the transmitted ones: rotation and exchange.
enum TView { Straight, Quarter, Swapped, SwappedQuarter };
constexpr const char* kViewNames[] = {"Straight", "Turned90", "Swapped", "Swapped_Turned90"};

struct TCodeRow {
    const char* Name;
    TPuncturePattern Pattern;
    const char* Qpsk[4];  // report per view under QPSK
    const char* Oqpsk[4]; // and under OQPSK
};

// Under QPSK the receiver's streams are (I, Q) straight or turned by 180 degrees, (!Q, I) at 90 and 270,
// (Q, I) exchanged and (I, !Q) exchanged and turned. Under OQPSK the receiver's Q arm samples the other
// transmitted arm half a symbol later: the turned views pair Q[k] with I[k+1] (the delayed arrangements),
// as does the exchange. A code and its complement are both codewords, so every view lands on one
// arrangement. The DVB placements carry Q as the detector's P (I as the plain ones' P), and their
// detectors try no delayed arrangement; under OQPSK their results 1 and 3 have no text.
const TCodeRow kCodes[] = {
    // Plain 3/4 also fits with its P stream inverted (the period-3 input 110 flips exactly the P bits), so
    // the exchanged arms are found as (!B, A) and the OQPSK views all land on a result-5 arrangement.
    {"Plain34",
     kPlain34,
     {"НСК 3/4\n \n", "НСК 3/4\n \n", "НСК 3/4\n \n", "НСК 3/4\n \n"},
     {"НСК 3/4\n \n", "НСК 3/4\n \n", "НСК 3/4\n \n", "НСК 3/4\n \n"}},
    {"Plain56",
     kPlain56,
     {"НСК 5/6\n \n", "НСК 5/6\n \n", "НСК 5/6\n \n", "НСК 5/6\n \n"},
     {"НСК 5/6\n инверсия\n", kNotFound, kNotFound, "НСК 5/6\n инверсия\n"}},
    {"Plain78",
     kPlain78,
     {"НСК 7/8\nBA \n", "НСК 7/8\nBA \n", "НСК 7/8\nAB \n", "НСК 7/8\nAB \n"},
     {"НСК 7/8\nBA \n", "НСК 7/8\nBA \n", "НСК 7/8\nAB \n", "НСК 7/8\nAB \n"}},
    {"Plain23",
     kPlain23,
     {"НСК 2/3\n \n", "НСК 2/3\n \n", "НСК 2/3\n \n", "НСК 2/3\n \n"},
     {"НСК 2/3\n инверсия\n", kNotFound, kNotFound, "НСК 2/3\n инверсия\n"}},
    {"Dvb34",
     kDvb34,
     {"НСК 3/4 DVB\n \n", "НСК 3/4 DVB\n \n", "НСК 3/4 DVB\n \n", "НСК 3/4 DVB\n \n"},
     {"", kNotFound, kNotFound, ""}},
    // DVB 2/3 sends its serial bits alternately on I and Q, three bits a period: pairing Q[k] with I[k+1]
    // is the serial stream one bit later, which a plain arrangement one symbol later reads whole again.
    {"Dvb23",
     kDvb23,
     {"НСК 2/3 DVB\nAB \n", "НСК 2/3 DVB\nAB \n", "НСК 2/3 DVB\nBA \n", "НСК 2/3 DVB\nBA \n"},
     {"", "", "", ""}},
    {"Dvb56",
     kDvb56,
     {"НСК 5/6 DVB\n \n", "НСК 5/6 DVB\n \n", "НСК 5/6 DVB\n \n", "НСК 5/6 DVB\n \n"},
     {"", kNotFound, kNotFound, ""}},
    {"Dvb78",
     kDvb78,
     {"НСК 7/8 DVB\nAB \n", "НСК 7/8 DVB\nAB \n", "НСК 7/8 DVB\nBA \n", "НСК 7/8 DVB\nBA \n"},
     {"", kNotFound, kNotFound, ""}},
};

struct TRow {
    const TCodeRow* Code;
    bool Offset;
    TView View;
    bool HalfTurn;    // 180 degrees more (270 for the quarter views), which must read the same
    std::size_t Skip; // symbols dropped before the recording starts: every layout phase occurs
};

std::vector<TRow> Rows() {
    std::vector<TRow> rows;
    std::size_t k = 0;
    for (const TCodeRow& code : kCodes)
        for (const bool offset : {false, true})
            for (const TView view : {Straight, Quarter, Swapped, SwappedQuarter}) {
                rows.push_back({&code, offset, view, k % 3 == 1, k % 5});
                ++k;
            }
    return rows;
}

class PuncturedReport : public ::testing::TestWithParam<TRow> {};

TEST_P(PuncturedReport, ProgramWritesTheReport) {
    const TRow& row = GetParam();
    const TBitPair arms = Skip(PuncturedArms(row.Code->Pattern, kSymbols + 16, 30 + row.View), row.Skip);
    TChannel ch;
    ch.QuarterTurns = (row.View == Quarter || row.View == SwappedQuarter ? 1 : 0) + (row.HalfTurn ? 2 : 0);
    ch.SwapIQ = row.View == Swapped || row.View == SwappedQuarter;
    ch.NoiseSigma = 18; // about 2e-4 of the decisions are wrong
    ch.NoiseSeed = 40 + row.View;
    const std::vector<uint8_t> rec = ModulateQpsk(arms, row.Offset, ch, kSymbols);
    const std::string expected = (row.Offset ? row.Code->Oqpsk : row.Code->Qpsk)[row.View];
    const std::string tag =
        std::string("punct_") + row.Code->Name + (row.Offset ? "_o_" : "_q_") + kViewNames[row.View];
    EXPECT_EQ(AnalyseWithProgram(rec, row.Offset ? 1 : 0, 0, tag), Cp1251Report(expected));
}

std::string RowName(const TRow& r) {
    return std::string(r.Code->Name) + (r.Offset ? "_Oqpsk_" : "_Qpsk_") + kViewNames[r.View] +
           (r.HalfTurn ? "_Plus180" : "") + "_Skip" + std::to_string(r.Skip);
}

void PrintTo(const TRow& r, std::ostream* os) {
    *os << RowName(r);
}

INSTANTIATE_TEST_SUITE_P(Codes, PuncturedReport, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return RowName(info.param); });

} // namespace
