// Turbo product and LDPC frames for every modulation, end to end through the program: the exact report,
// with the multiplier or period n where the report prints it, and the long-record codes gated by SIZE.
#include "FixtureFrames.h"
#include "FixtureGen.h"
#include "FixturePoints.h"
#include "FixtureReport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace fixture;

constexpr const char* kNotFound = "\nПУ код не определен\n";

// Symbols of a record: type 2 (BPSK) has twice as many.
std::size_t RecordSymbols(int type, int SIZE) {
    const std::size_t qpsk = SIZE == 1 ? 8192000 : 131072;
    return type == 2 ? 2 * qpsk : qpsk;
}

// Symbols that carry the signal: a long record's frame searches read no more than about 2.9 million bits,
// so past the first symbols that hold them the recording is left silent (all samples 0).
std::size_t ActiveSymbols(int type, int SIZE) {
    if (SIZE == 0)
        return RecordSymbols(type, SIZE);
    switch (type) {
    case 2:
        return 3000000;
    case 3:
        return 1000000;
    case 4:
        return 750000;
    default:
        return 1500000;
    }
}

struct TFrames {
    const char* Word;
    std::size_t First;
    std::size_t Period; // bits between the starts of two frames
};

struct TView {
    int Turns = 0; // quarter turns (eighth turns for 8PSK)
    bool Swap = false;
    bool Offset = false; // OQPSK
};

struct TRow {
    const char* Name;
    int Type;
    int Size;
    TFrames Frames;
    TView View;
    const uint8_t* Labels = nullptr; // 8PSK labelling
    TQam16Mapping Mapping = TQam16Mapping::En300744;
    const char* Expected = "";
};

void PrintTo(const TRow& c, std::ostream* os) {
    *os << c.Name;
}

std::vector<uint8_t> Recording(const TRow& row) {
    const std::size_t active = ActiveSymbols(row.Type, row.Size);
    const std::size_t bitsPerSymbol = row.Type == 2 ? 1 : row.Type == 3 ? 3 : row.Type == 4 ? 4 : 2;
    const TBits bits = FramedBits(row.Frames.Word, row.Frames.First, row.Frames.Period,
                                  bitsPerSymbol * (active + 1), 80 + row.Frames.First);
    std::vector<uint8_t> rec;
    switch (row.Type) {
    case 2: {
        TChannel ch;
        ch.QuarterTurns = row.View.Turns;
        ch.NoiseSigma = 10;
        rec = ModulateBpsk(bits, ch, active);
        break;
    }
    case 3: {
        TPskChannel ch;
        ch.EighthTurns = row.View.Turns;
        ch.SwapIQ = row.View.Swap;
        ch.NoiseSigma = 5;
        uint8_t labels[8];
        std::copy_n(row.Labels, 8, labels);
        rec = ModulatePsk8(LabelSectors(bits, labels), ch, active);
        break;
    }
    case 4: {
        TChannel ch;
        ch.QuarterTurns = row.View.Turns;
        ch.SwapIQ = row.View.Swap;
        ch.NoiseSigma = 5;
        rec = ModulateQam16(bits, row.Mapping, ch, active);
        break;
    }
    default: {
        TChannel ch;
        ch.QuarterTurns = row.View.Turns;
        ch.SwapIQ = row.View.Swap;
        ch.NoiseSigma = 10;
        rec = ModulateQpsk(SplitPairs(bits), row.View.Offset, ch, active);
        break;
    }
    }
    rec.resize(2 * RecordSymbols(row.Type, row.Size), 0);
    return rec;
}

const uint8_t* const kGray = kGray8psk;
const uint8_t* const kConventional = kConventionalGray8psk;
constexpr TQam16Mapping kAha = TQam16Mapping::Aha;
constexpr TQam16Mapping kEn = TQam16Mapping::En300744;

// QPSK: (A, B) and (!B, A) are h = 0, reported "BA"; the exchanged arms h = 1, "AB". OQPSK: pairing Q[k]
// with I[k+1] is the bit stream shifted by one, so every view is found on an h = 0 arrangement
// ("BA инверсия"). 8PSK and 16QAM: Q as the high coordinate is h = 0 ("\n"), I as the high one h = 2.
// clang-format off
const TRow kRows[] = {
    {"Bpsk_Code1_At100", 2, 0, {kUw1, 100, 4116}, {}, nullptr, kEn, "TPC (64,57)x(64,57) | (32,26)x(32,26)x(4,3)\n"},
    {"Bpsk_Code2_Turned180", 2, 0, {kUw1, 77, 2964}, {2}, nullptr, kEn, "TPC (64,57)x(46,39)\n"},
    {"Bpsk_Code14", 2, 0, {kUw14, 5, 4096}, {}, nullptr, kEn, "TPC (64,57)x(64,63)\n"},
    {"Qpsk_Code6", 0, 0, {kUw3, 64, 16320}, {}, nullptr, kEn, "TPC (128,120)x(128,120)\nBA\n"},
    {"Qpsk_Code6_Turned90", 0, 0, {kUw3, 64, 16320}, {1}, nullptr, kEn, "TPC (128,120)x(128,120)\nBA\n"},
    {"Qpsk_Code6_Swapped", 0, 0, {kUw3, 64, 16320}, {0, true}, nullptr, kEn, "TPC (128,120)x(128,120)\nAB\n"},
    {"Qpsk_Code6_Swapped_Turned270", 0, 0, {kUw3, 64, 16320}, {3, true}, nullptr, kEn, "TPC (128,120)x(128,120)\nAB\n"},
    {"Qpsk_Code12", 0, 0, {kUw12, 999, 25168}, {2}, nullptr, kEn, "TPC (28,22)x(32,26)x(4,3)x7 ADD\nBA\n"},
    {"Oqpsk_Code3", 1, 0, {kUw3, 40, 3872}, {0, false, true}, nullptr, kEn, "TPC (15,10)x(16,11)x(16,11)\nBA инверсия\n"},
    {"Oqpsk_Code3_Turned90", 1, 0, {kUw3, 40, 3872}, {1, false, true}, nullptr, kEn, "TPC (15,10)x(16,11)x(16,11)\nBA инверсия\n"},
    {"Oqpsk_Code3_Swapped", 1, 0, {kUw3, 40, 3872}, {0, true, true}, nullptr, kEn, "TPC (15,10)x(16,11)x(16,11)\nBA инверсия\n"},
    {"Oqpsk_Code9_Swapped_Turned90", 1, 0, {kUw9, 40, 960}, {1, true, true}, nullptr, kEn, "TPC (64,57)x(15,13)\nBA инверсия\n"},
    {"Psk8_Code4", 3, 0, {kUw4, 12, 2916}, {}, kGray, kEn, "TPC (54,47)x(54,47)\n\n"},
    {"Psk8_Code4_Turned135", 3, 0, {kUw4, 12, 2916}, {3}, kGray, kEn, "TPC (54,47)x(54,47)\n\n"},
    {"Psk8_Code4_Swapped", 3, 0, {kUw4, 12, 2916}, {0, true}, kGray, kEn, "TPC (54,47)x(54,47)\nинверсия\n"},
    // The I/Q mirror of the Gray labels read through table 0 turns labels 000, 001, 110, 111 into their
    // complements and flips only the last bit of the others: a UW4 that starts on the third bit of a
    // label still matches there (within its two bits), so the first pass (H = A) finds it: h = 2.
    {"Psk8_Code4_MirrorTwin", 3, 0, {kUw4, 11, 2916}, {}, kGray, kEn, "TPC (54,47)x(54,47)\nинверсия\n"},
    {"Psk8_Code10_Swapped_Turned225", 3, 0, {kUw10, 200, 3600}, {5, true}, kGray, kEn, "TPC (16,15)x(16,15)x14\nинверсия\n"},
    {"Qam16En_Code7", 4, 0, {kUw1, 3, 4032}, {}, nullptr, kEn, "TPC (64,63)x(63,61)\n\nEN 300 744\n"},
    {"Qam16En_Code7_Swapped_Turned90", 4, 0, {kUw1, 3, 4032}, {1, true}, nullptr, kEn, "TPC (64,63)x(63,61)\nинверсия\nEN 300 744\n"},
    {"Qam16Aha_Code3_Turned180", 4, 0, {kUw3, 50, 3872}, {2}, nullptr, kAha, "TPC (15,10)x(16,11)x(16,11)\n\nCOMTECH AHA\n"},
    {"Qam16Aha_Code15_Swapped", 4, 0, {kUw4, 50, 1232}, {0, true}, nullptr, kAha, "TPC (56,55)x(22x21)\nинверсия\nCOMTECH AHA\n"},
    // Code 14's seven-bit word shares code 13's period: the EN 300 744 map turns an AHA UW13 into bits
    // that hold UW14 at a fixed place, so the first detector reports code 14.
    {"Qam16Aha_Code13_SeenAsCode14", 4, 0, {kUw13, 50, 4096}, {2}, nullptr, kAha, "TPC (64,57)x(64,63)\nинверсия\nEN 300 744\n"},
    // Long records: multipliers and periods, printed as n.
    {"Long_Qpsk_Code20_X3", 0, 1, {kUw20, 500, 64 + 4096 * 3}, {}, nullptr, kEn, "TPC (64,57)x(64,57) X 3\nBA\n"},
    // A code-30 period p = 64 + 1024 n repeats every k p; when some k p = 64 + 4096 m (m <= 175) code 20,
    // tried first, finds m (n = 5: 49 p = 64 + 4096 * 62). n = 201 has no such multiple in reach.
    {"Long_Bpsk_Code30_X201", 2, 1, {kUw20, 321, 64 + 1024 * 201}, {}, nullptr, kEn, "TPC (32,26)x(32,21) X 201\n"},
    {"Long_Bpsk_Code30_X5_SeenAsCode20", 2, 1, {kUw20, 321, 64 + 1024 * 5}, {}, nullptr, kEn, "TPC (64,57)x(64,57) X 62\n"},
    {"Long_Oqpsk_Code22_X6", 1, 1, {kUw11, 90, 80 + 3584 * 6}, {1, false, true}, nullptr, kEn, "TPC (28,26)x(32,26)x(4,3) X 6\nBA инверсия\n"},
    {"Long_Qpsk_Code40_64800", 0, 1, {kUw40, 1000, 64800}, {0, true}, nullptr, kEn, "LDPC период 64800\nAB\n"},
    {"Long_Psk8_Gray_Code40_64800", 3, 1, {kUw40, 30, 64800}, {6}, kGray, kEn, "LDPC период 64800 Gray\n\n"},
    {"Long_Psk8_Conventional_Code40_16200_Swapped", 3, 1, {kUw40, 30, 16200}, {1, true}, kConventional, kEn, "LDPC период 16200 conventional Gray\nинверсия\n"},
    {"Long_Qam16Aha_Code23_X4", 4, 1, {kUw12, 700, 80 + 3584 * 4}, {3}, nullptr, kAha, "TPC (28,26)x(32,26)x(4,3) X 4 ADD\n\nCOMTECH AHA\n"},
    {"Long_Qam16En_Code40_32400_Swapped", 4, 1, {kUw40, 8, 32400}, {0, true}, nullptr, kEn, "LDPC период 32400\nинверсия\nEN 300 744\n"},
    // The same kinds of frames on short records: the multiplier and period searches do not run.
    {"Short_Qpsk_Code20", 0, 0, {kUw20, 500, 64 + 4096 * 3}, {}, nullptr, kEn, kNotFound},
    {"Short_Bpsk_Code30", 2, 0, {kUw20, 321, 64 + 1024 * 31}, {}, nullptr, kEn, kNotFound},
    {"Short_Psk8_Conventional_Code40", 3, 0, {kUw40, 30, 16200}, {}, kConventional, kEn, kNotFound},
    {"Short_Qam16Aha_Code23", 4, 0, {kUw12, 700, 80 + 3584 * 4}, {}, nullptr, kAha, kNotFound},
};
// clang-format on

class FrameReport : public ::testing::TestWithParam<TRow> {};

TEST_P(FrameReport, ProgramWritesTheReport) {
    const TRow& row = GetParam();
    EXPECT_EQ(AnalyseWithProgram(Recording(row), row.Type, row.Size, std::string("frame_") + row.Name),
              Cp1251Report(row.Expected));
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameReport, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.Name); });

// A long record of random samples: every detector and every long search runs to its end.
class RandomLongRecord : public ::testing::TestWithParam<int> {};

TEST_P(RandomLongRecord, NoCodeFound) {
    const int type = GetParam();
    std::vector<uint8_t> rec(2 * RecordSymbols(type, 1));
    std::mt19937 rng(90 + type);
    for (std::size_t i = 0; i < rec.size(); i += 4) {
        const uint32_t r = rng();
        for (std::size_t b = 0; b < 4 && i + b < rec.size(); ++b)
            rec[i + b] = static_cast<uint8_t>(r >> (8 * b));
    }
    EXPECT_EQ(AnalyseWithProgram(rec, type, 1, "random_long_" + std::to_string(type)),
              Cp1251Report(kNotFound));
}

INSTANTIATE_TEST_SUITE_P(Types, RandomLongRecord, ::testing::Values(0, 1, 2, 3, 4),
                         [](const auto& info) { return TypeName(info.param); });

} // namespace
