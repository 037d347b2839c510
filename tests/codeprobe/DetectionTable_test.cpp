// Recordings of every code the syndrome detectors know, through every carrier
// rotation, I/Q exchange and OQPSK offset arm, end to end through the program: the exact report.
#include "FixtureGen.h"
#include "FixtureReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fixture::TBitPair;

enum class TCode { Nsc12, Ssc12, Ssc34, Ssc34A, Ssc78, Ssc78A, Nsc12K8 };

const char* CodeName(TCode c) {
    switch (c) {
    case TCode::Nsc12:
        return "Nsc12";
    case TCode::Ssc12:
        return "Ssc12";
    case TCode::Ssc34:
        return "Ssc34";
    case TCode::Ssc34A:
        return "Ssc34A";
    case TCode::Ssc78:
        return "Ssc78";
    case TCode::Ssc78A:
        return "Ssc78A";
    case TCode::Nsc12K8:
        return "Nsc12K8";
    }
    return "";
}

// The arms of a QPSK/OQPSK transmission of the code: the K=7 code with 171 on A
// and 133 on B, the K=8 code with 247 on A and 371 on B, the systematic rate
// 1/2 code with the information on A, the punctured codes in their placement.
TBitPair Arms(TCode code, std::size_t symbols, uint32_t seed) {
    const std::size_t n = symbols + 16;
    switch (code) {
    case TCode::Nsc12:
        return fixture::ConvolutionalEncode(fixture::RandomBits(n, seed), 7, 171, 133);
    case TCode::Nsc12K8:
        return fixture::ConvolutionalEncode(fixture::RandomBits(n, seed), 8, 247, 371);
    case TCode::Ssc12: {
        const fixture::TBits u = fixture::RandomBits(n, seed);
        return {u, fixture::SystematicParity(u, fixture::kDelaysSys36)};
    }
    case TCode::Ssc34:
        return fixture::PuncturedSystematic(fixture::RandomBits(n * 2, seed), fixture::TPuncture::Ssc34);
    case TCode::Ssc34A:
        return fixture::PuncturedSystematic(fixture::RandomBits(n * 2, seed), fixture::TPuncture::Ssc34A);
    case TCode::Ssc78:
        return fixture::PuncturedSystematic(fixture::RandomBits(n * 2, seed), fixture::TPuncture::Ssc78);
    case TCode::Ssc78A:
        return fixture::PuncturedSystematic(fixture::RandomBits(n * 2, seed), fixture::TPuncture::Ssc78A);
    }
    return {};
}

// Report texts ("\n" line feeds) by code: QPSK straight, QPSK with I/Q
// exchanged, OQPSK straight, OQPSK exchanged. Every code here keeps its checks
// when both streams are inverted (the K=8 code through the inverted retry), so
// each rotation lands on a hypothesis of result 1 when the arms keep their
// order and 3 when they are exchanged. The K=8 and 7/8 codes also keep them
// when one stream is inverted and may report 1 where the others report 3;
// their texts for 1 and 3 agree. Under OQPSK results 1 and 3 read "инверсия".
// An OQPSK modulator that delays its I arm leaves the receiver's B stream one
// symbol ahead of its A stream, or the two aligned after a quarter turn: only
// the trials H5 to H8 see the code, with results 5 and 7, whose texts read as
// under QPSK.
struct TTexts {
    const char* Qpsk;
    const char* QpskSwapped;
    const char* Oqpsk;
    const char* OqpskSwapped;
};

TTexts ExpectedTexts(TCode code) {
    switch (code) {
    case TCode::Nsc12:
        return {"НСК 1/2\nAB \n", "НСК 1/2\nBA \n", "НСК 1/2\nAB инверсия\n", "НСК 1/2\nBA инверсия\n"};
    case TCode::Ssc12:
        return {"ССК 1/2 \nAB \n", "ССК 1/2 \nBA \n", "ССК 1/2 \nAB инверсия\n", "ССК 1/2 \nBA инверсия\n"};
    case TCode::Ssc34:
        return {"ССК 3/4 \nAB \n", "ССК 3/4 \nBA \n", "ССК 3/4 \nAB инверсия\n", "ССК 3/4 \nBA инверсия\n"};
    case TCode::Ssc34A:
        return {"ССК 34A \nAB \n", "ССК 34A \nBA \n", "ССК 34A \nAB инверсия\n", "ССК 34A \nBA инверсия\n"};
    case TCode::Ssc78:
        return {"ССК 7/8 \n \n", "ССК 7/8 \n \n", "ССК 7/8 \n инверсия\n", "ССК 7/8 \n инверсия\n"};
    case TCode::Ssc78A:
        return {"ССК 7/8A \n \n", "ССК 7/8A \n \n", "ССК 7/8A \n инверсия\n", "ССК 7/8A \n инверсия\n"};
    case TCode::Nsc12K8:
        return {"НСК 1/2 K=8\n \n", "НСК 1/2 K=8\n \n", "НСК 1/2 K=8\n инверсия\n",
                "НСК 1/2 K=8\n инверсия\n"};
    }
    return {};
}

constexpr std::size_t kQpskSymbols = 131072;
constexpr std::size_t kBpskSymbols = 262144;

struct TQpskRow {
    TCode Code;
    bool Offset; // OQPSK
    int Turns;
    bool Swap;
    std::size_t Skip; // symbols dropped before the recording starts
    bool DelayI;      // OQPSK with the I arm delayed
};

std::vector<TQpskRow> QpskRows() {
    std::vector<TQpskRow> rows;
    const TCode codes[] = {TCode::Nsc12, TCode::Ssc12,  TCode::Ssc34,  TCode::Ssc34A,
                           TCode::Ssc78, TCode::Ssc78A, TCode::Nsc12K8};
    std::size_t k = 0;
    for (const TCode code : codes)
        for (const bool offset : {false, true})
            for (int turns = 0; turns < 4; ++turns)
                for (const bool swap : {false, true})
                    rows.push_back({code, offset, turns, swap, k++ % 4, false}); // every layout phase occurs
    // The codes whose checks fail when one stream alone is inverted.
    for (const TCode code : {TCode::Nsc12, TCode::Ssc12, TCode::Ssc34, TCode::Ssc34A})
        for (int turns = 0; turns < 4; ++turns)
            for (const bool swap : {false, true})
                rows.push_back({code, true, turns, swap, k++ % 4, true});
    return rows;
}

class QpskTable : public ::testing::TestWithParam<TQpskRow> {};

TEST_P(QpskTable, ReportOfTheProgram) {
    const TQpskRow& row = GetParam();
    const TBitPair arms = fixture::Skip(Arms(row.Code, kQpskSymbols + 8, 100 + row.Turns), row.Skip);
    fixture::TChannel channel;
    channel.QuarterTurns = row.Turns;
    channel.SwapIQ = row.Swap;
    channel.NoiseSigma = 18; // about 2e-4 of the decisions are wrong
    channel.NoiseSeed = 7 + row.Turns;
    channel.DelayI = row.DelayI;
    const std::vector<uint8_t> rec = fixture::ModulateQpsk(arms, row.Offset, channel, kQpskSymbols);
    const TTexts t = ExpectedTexts(row.Code);
    const bool readsAsQpsk = !row.Offset || row.DelayI;
    const char* expected =
        readsAsQpsk ? (row.Swap ? t.QpskSwapped : t.Qpsk) : (row.Swap ? t.OqpskSwapped : t.Oqpsk);
    const std::string tag = std::string("table_") + CodeName(row.Code) + (row.Offset ? "_oqpsk_" : "_qpsk_") +
                            std::to_string(row.Turns) + (row.Swap ? "_swap" : "") +
                            (row.DelayI ? "_delayi" : "");
    EXPECT_EQ(fixture::AnalyseWithProgram(rec, row.Offset ? 1 : 0, 0, tag), fixture::Cp1251Report(expected));
}

std::string RowName(const TQpskRow& r) {
    return std::string(CodeName(r.Code)) + (r.Offset ? (r.DelayI ? "_OqpskDelayI_" : "_Oqpsk_") : "_Qpsk_") +
           std::to_string(90 * r.Turns) + (r.Swap ? "_Swapped" : "");
}

void PrintTo(const TQpskRow& r, std::ostream* os) {
    *os << RowName(r);
}

INSTANTIATE_TEST_SUITE_P(Codes, QpskTable, ::testing::ValuesIn(QpskRows()),
                         [](const auto& info) { return RowName(info.param); });

struct TBpskRow {
    TCode Code;
    bool SecondFirst; // the code's second output sent first
    int Turns;        // 0 or 2
    std::size_t Skip; // bits dropped before the recording starts (the pair phase)
    const char* Expected;
};

// The K=7 and systematic checks survive the 180-degree turn; the K=8 check
// finds it through the inverted retry, which reports 1 in either pair order.
const TBpskRow kBpskRows[] = {
    {TCode::Nsc12, false, 0, 0, "НСК 1/2 \nAB \n"},      {TCode::Nsc12, false, 2, 1, "НСК 1/2 \nAB \n"},
    {TCode::Nsc12, true, 0, 1, "НСК 1/2 \nBA \n"},       {TCode::Nsc12, true, 2, 0, "НСК 1/2 \nBA \n"},
    {TCode::Ssc12, false, 0, 1, "ССК 1/2 \nAB \n"},      {TCode::Ssc12, false, 2, 0, "ССК 1/2 \nAB \n"},
    {TCode::Ssc12, true, 0, 0, "ССК 1/2 \nBA \n"},       {TCode::Ssc12, true, 2, 1, "ССК 1/2 \nBA \n"},
    {TCode::Nsc12K8, false, 0, 0, "НСК 1/2 K=8\nAB \n"}, {TCode::Nsc12K8, false, 2, 1, "НСК 1/2 K=8\nAB \n"},
    {TCode::Nsc12K8, true, 0, 1, "НСК 1/2 K=8\nBA \n"},  {TCode::Nsc12K8, true, 2, 0, "НСК 1/2 K=8\nAB \n"},
};

class BpskTable : public ::testing::TestWithParam<TBpskRow> {};

TEST_P(BpskTable, ReportOfTheProgram) {
    const TBpskRow& row = GetParam();
    const TBitPair code = Arms(row.Code, kBpskSymbols / 2 + 8, 200);
    const fixture::TBits serial = fixture::Serialise(code, row.SecondFirst);
    fixture::TChannel channel;
    channel.QuarterTurns = row.Turns;
    channel.NoiseSigma = 18;
    const std::vector<uint8_t> rec = fixture::ModulateBpsk(
        std::vector<uint8_t>(serial.begin() + static_cast<std::ptrdiff_t>(row.Skip), serial.end()), channel,
        kBpskSymbols);
    const std::string tag =
        std::string("table_bpsk_") + CodeName(row.Code) + std::to_string(&row - kBpskRows);
    EXPECT_EQ(fixture::AnalyseWithProgram(rec, 2, 0, tag), fixture::Cp1251Report(row.Expected));
}

std::string RowName(const TBpskRow& r) {
    return std::string(CodeName(r.Code)) + (r.SecondFirst ? "_BA_" : "_AB_") + std::to_string(90 * r.Turns) +
           "_Skip" + std::to_string(r.Skip);
}

void PrintTo(const TBpskRow& r, std::ostream* os) {
    *os << RowName(r);
}

INSTANTIATE_TEST_SUITE_P(Codes, BpskTable, ::testing::ValuesIn(kBpskRows),
                         [](const auto& info) { return RowName(info.param); });

// Random soft samples carry no code for any modulation.
class RandomTable : public ::testing::TestWithParam<int> {};

TEST_P(RandomTable, NoCodeFound) {
    const int type = GetParam();
    const std::size_t bytes = type == 2 ? 2 * kBpskSymbols : 2 * kQpskSymbols;
    const fixture::TBits bits = fixture::RandomBits(bytes * 8, 300 + type);
    std::vector<uint8_t> rec(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        for (int b = 0; b < 8; ++b)
            rec[i] = static_cast<uint8_t>(rec[i] | (bits[8 * i + b] << b));
    EXPECT_EQ(fixture::AnalyseWithProgram(rec, type, 0, "table_random" + std::to_string(type)),
              fixture::Cp1251Report("\nПУ код не определен\n"));
}

INSTANTIATE_TEST_SUITE_P(Types, RandomTable, ::testing::Values(0, 1, 2, 3, 4),
                         [](const auto& info) { return fixture::TypeName(info.param); });

} // namespace
