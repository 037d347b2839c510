// Recordings of every code the syndrome detectors know, through every carrier
// rotation and I/Q exchange, end to end through the program: the exact report.
#include "FixtureGen.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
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

// The report file's bytes for a UTF-8 text: Windows-1251, CR LF. Only the
// Cyrillic letters of the report texts occur here (А..я map to C0..FF).
std::string ReportBytes(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') {
            out += "\r\n";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
            out += static_cast<char>(0xC0 + (cp - 0x410));
        }
    }
    return out;
}

std::string RunOnRecording(const std::vector<uint8_t>& rec, const std::string& type, const std::string& tag) {
    const std::string in = ::testing::TempDir() + "codeprobe_table_" + tag + ".pcm";
    const std::string out = ::testing::TempDir() + "codeprobe_table_" + tag + ".txt";
    fixture::WriteFile(in, rec);
    const TProgramResult r = RunProgram(CODEPROBE_PROGRAM, {in, type, out, "0"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "");
    const std::vector<uint8_t> report = fixture::ReadFile(out);
    fs::remove(in);
    fs::remove(out);
    return std::string(report.begin(), report.end());
}

constexpr std::size_t kQpskSymbols = 131072;
constexpr std::size_t kBpskSymbols = 262144;

struct TQpskRow {
    TCode Code;
    bool Offset; // OQPSK
    int Turns;
    bool Swap;
    std::size_t Skip; // symbols dropped before the recording starts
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
                    rows.push_back({code, offset, turns, swap, k++ % 4}); // every layout phase occurs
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
    const std::vector<uint8_t> rec = fixture::ModulateQpsk(arms, row.Offset, channel, kQpskSymbols);
    const TTexts t = ExpectedTexts(row.Code);
    const char* expected =
        row.Offset ? (row.Swap ? t.OqpskSwapped : t.Oqpsk) : (row.Swap ? t.QpskSwapped : t.Qpsk);
    const std::string tag = std::string(CodeName(row.Code)) + (row.Offset ? "_oqpsk_" : "_qpsk_") +
                            std::to_string(row.Turns) + (row.Swap ? "_swap" : "");
    EXPECT_EQ(RunOnRecording(rec, row.Offset ? "1" : "0", tag), ReportBytes(expected));
}

INSTANTIATE_TEST_SUITE_P(Codes, QpskTable, ::testing::ValuesIn(QpskRows()), [](const auto& info) {
    const TQpskRow& r = info.param;
    return std::string(CodeName(r.Code)) + (r.Offset ? "_Oqpsk_" : "_Qpsk_") + std::to_string(90 * r.Turns) +
           (r.Swap ? "_Swapped" : "");
});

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
    const std::string tag = std::string("bpsk_") + CodeName(row.Code) + std::to_string(&row - kBpskRows);
    EXPECT_EQ(RunOnRecording(rec, "2", tag), ReportBytes(row.Expected));
}

INSTANTIATE_TEST_SUITE_P(Codes, BpskTable, ::testing::ValuesIn(kBpskRows), [](const auto& info) {
    const TBpskRow& r = info.param;
    return std::string(CodeName(r.Code)) + (r.SecondFirst ? "_BA_" : "_AB_") + std::to_string(90 * r.Turns) +
           "_Skip" + std::to_string(r.Skip);
});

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
    EXPECT_EQ(RunOnRecording(rec, std::to_string(type), "random" + std::to_string(type)),
              ReportBytes("\nПУ код не определен\n"));
}

INSTANTIATE_TEST_SUITE_P(Types, RandomTable, ::testing::Values(0, 1, 2, 3, 4));

} // namespace
