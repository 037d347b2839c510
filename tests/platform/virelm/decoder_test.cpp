// The decoder FPGAs of the simulated board: registers written here as the decoder-chain loaders
// write them, against channels whose transmit chains are set: sync flags only for the chain that
// undoes the channel's, error counts near the theoretical bit-error rate, overheating, the
// modulation table, and the decoder output (source data, pace, channels 9 to 16).
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "ScratchDir.h"
#include "SimTestBoard.h"
#include "platform/virelm/TransmitChain.h"

using namespace simtest;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;
using virelm::sim::StreamByteRate;
using virelm::sim::StreamKind;
using virelm::sim::StreamSettings;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every test here works on device 0.
constexpr std::uint8_t kDev = 0;
// This is the symbol clock of each programmed channel. Tpc's default divisor of 27 is the one
// given for it.
constexpr double kClockKHz = 1000;

// Control word bits of register 512.
constexpr std::uint32_t kOrderBA = 1, kInversion = 2, kOffset = 0x80;
// The rate code sits from bit 2 of register 512 upwards. In the cases, code 0 syncs rate 1/2, 1
// syncs 3/4, 2 syncs 7/8 and 3 syncs BPSK rate 1/2.
std::uint32_t RateCode(unsigned code) {
    return code << 2;
}

// TearDown resets the simulator so each test's chains, noise and overheating flags stay with that
// test.
class Decoder : public ::testing::Test {
  protected:
    void TearDown() override { SimBoardControl::Reset(SimConfig::Defaults()); }

    // Board with the chains of VIRELM_TX syntax; channels 1..4 and 10 programmed with modKind.
    void Open(const std::string& tx, unsigned modKind = 1, double snrDb = 12, std::uint64_t seed = 1) {
        // Channels 0..3 and 9 are programmed. These are channels 1..4 and 10 in the 1-based
        // numbering of the chain strings, so DecSync(1) reads chain "2:".
        SimConfig c = SimConfig::Defaults();
        ASSERT_TRUE(virelm::sim::ParseTxChains(tx, c.tx));
        c.snrDb = snrDb;
        c.seed = seed;
        // Calling Open again in a test resets the board, so the same seed replays the same noise.
        SimBoardControl::Reset(c);
        SimBoardControl::SetManualStepping(true);
        BringUp(kDev, images);
        for (unsigned ch : {0u, 1u, 2u, 3u, 9u})
            ProgramChannel(kDev, ch, 1000000, kClockKHz, modKind);
    }
    void Load(const char* fpga, const std::string& name) {
        const std::string path = scratch.File(name);
        // All images get the same content, so only the file name tells one image from another.
        std::ofstream(path, std::ios::binary) << "stand-in image";
        std::uint8_t dev = kDev;
        ASSERT_EQ(FPGALoad(&dev, fpga, path.c_str()), VIRELM_OK) << GetErrorMessage();
    }
    void Pair(std::uint32_t indexReg, std::uint32_t index, std::uint32_t value) {
        // Registers are reached through an index register and the data register just after it.
        Write(kDev, indexReg, index);
        Write(kDev, indexReg + 1, value);
    }

    // The K=7 decoder with its control word.
    void LoadK7(std::uint32_t control) {
        Load("DEC", "VK7P24M.BIT");
        Write(kDev, 512, control);
    }

    struct Tpc {
        std::uint32_t control = 0;
        // Defaults: blocks of 2944 bits carrying 2223 information bits, and a 20-bit unique word.
        // The cases fill these fields by position, in the order declared.
        std::uint32_t divisor = 27; // 1000 kHz QPSK
        std::uint32_t blockLength = 2944, info = 2223, uw = 0x000F50B8, uwLength = 20;
        std::uint32_t polynomial = 0; // scrambler in the decoder's registers
    };
    // The product-code decoder (64,57)x(46,39) as its loader programs it.
    void LoadTpc(const Tpc& t, const char* image = "TPCH_P4M.BIT") {
        Load("DEC", image);
        Write(kDev, 512, t.control);
        Write(kDev, 513, t.divisor);
        // Frame sync: 0-11, 18-25, 16, 17; every field low byte first, shifted, not masked.
        for (unsigned k = 0; k < 4; ++k)
            Pair(516, k, t.uw >> (8 * k));
        // Unique word bytes go to indexes 0..3 unmasked, so index 1 receives uw >> 8 = 0x000F50.
        // Indexes 4..11 are cleared.
        for (unsigned k = 4; k < 12; ++k)
            Pair(516, k, 0);
        // These go to indexes 18..25: block length low and high, information length low and high,
        // then 1, 0, 1, 3.
        const std::uint32_t fields[] = {t.blockLength, t.blockLength >> 8, t.info, t.info >> 8, 1, 0, 1, 3};
        for (unsigned k = 0; k < 8; ++k)
            Pair(516, 18 + k, fields[k]);
        Pair(516, 16, t.uwLength);
        Pair(516, 17, 0);
        // Product-code registers; B = 2223 / 8 + 1 = 278.
        Pair(524, 121, 1);
        // For B = 278 this writes (1 & 7) | 0x80 = 0x81, and index 65 then receives 278 unmasked.
        Pair(524, 64, ((278 >> 8) & 7) | 0x80);
        Pair(524, 65, 278);
        // A zero polynomial writes none of indexes 73..77.
        if (t.polynomial) {
            Pair(524, 73, 17);
            Pair(524, 74, t.polynomial >> 8);
            Pair(524, 75, t.polynomial);
            Pair(524, 76, 0x475 >> 8);
            Pair(524, 77, 0x475);
        }
        const std::pair<std::uint32_t, std::uint32_t> regs[] = {
            {80, 0x66}, {81, 0},  {82, 0},  {83, 18}, {84, 0},  {85, 0},   {86, 0},  {88, 0x210},
            {89, 0x50}, {90, 24}, {91, 24}, {92, 12}, {104, 0}, {105, 78}, {121, 16}};
        // These fixed values are written the same way for every case.
        for (const auto& [i, v] : regs)
            Pair(524, i, v);
        // Additive scrambler before the decoder: none.
        for (unsigned i : {4u, 5u, 20u, 6u, 7u, 22u})
            Pair(522, i, 0);
    }
    // Reed-Solomon IESS stage: block length, row shift, rows; the image by 2t.
    void LoadRsIess(std::uint32_t block = 204, std::uint32_t shift = 17, std::uint32_t rows = 12,
                    const char* image = "rs_i16_m.BIT") {
        Load("RS", image);
        Pair(642, 0, block);
        Pair(642, 1, shift);
        Pair(642, 2, rows);
        // This follows the block, shift and rows writes.
        Write(kDev, 642, 3);
        Write(kDev, 640, 0);
    }
    // Descrambler control word: kind code 0 off, 1 V.35, 2 3.20C, 3 polynomial.
    void Descrambler(std::uint32_t controlReg, std::uint32_t kind, std::uint32_t polynomial = 0) {
        // Only kind 3 writes its polynomial, one byte per index through controlReg + 2 and + 3.
        // For 0x100009 the bytes are 09, 00, 10, 00.
        if (kind == 3)
            for (unsigned k = 0; k < 4; ++k)
                Pair(controlReg + 2, k, polynomial >> (8 * k));
        // The kind code sits from bit 2 upwards, so V.35 writes 4.
        Write(kDev, controlReg, kind << 2);
    }

    bool DecSync(unsigned ch) {
        // Writing ch to 527 selects the zero-based channel whose status the following reads
        // return.
        Write(kDev, 527, ch);
        return Read(kDev, 513) & 1;
    }
    std::uint32_t RsSync(unsigned ch) {
        Write(kDev, 655, ch);
        // Bit 0 and bit 1 are the Reed-Solomon flags: 3 means both are set, and "2t = 8: frame
        // only" gives 1.
        return Read(kDev, 641) & 3;
    }
    // The decoder's 24-bit error counter of channel ch.
    std::uint32_t Counter(unsigned ch) {
        Write(kDev, 527, ch);
        // Each counter byte comes from its own register, low byte first. For example c0 = 0x34, c1
        // = 0x12 and c2 = 0 give 0x1234.
        const std::uint32_t c0 = Read(kDev, 514) & 0xFF, c1 = Read(kDev, 515) & 0xFF,
                            c2 = Read(kDev, 516) & 0xFF;
        return c0 | (c1 << 8) | (c2 << 16);
    }
    // The product-code decoder's 11-bit count of channel ch (a read of 525 is dropped first).
    std::uint32_t TpcCount(unsigned ch) {
        Write(kDev, 527, ch);
        // Each read selects the index on 524, discards one read of 525, and then reads the value
        // back from 524.
        auto reg = [&](std::uint32_t i) {
            Write(kDev, 524, i);
            Read(kDev, 525);
            return Read(kDev, 524) & 0xFF;
        };
        const std::uint32_t hi = reg(122), lo = reg(123);
        // Only three bits of hi count, so hi = 2 and lo = 0x10 give 0x210 = 528.
        return ((hi & 7) << 8) | lo;
    }
    StreamSettings Output(unsigned ch) {
        // Type 8 with 32 items per word is the decoder output, and enabling it is what makes the
        // settings reflect the decoder chain.
        Write(kDev, 0x170 + ch, OutputWord(8, true, 32));
        return SimBoardControl::Settings(kDev, ch);
    }
    bool OutputIsSource(unsigned ch) {
        const StreamSettings s = Output(ch);
        // Block 3 of 4096 bytes must equal the source data at offset 3·4096, and the decoder must
        // be running.
        return s.decoderRunning &&
               SimBoardControl::ExpectedBlock(s, 3, 4096) == SimBoardControl::SourceData(s, 3 * 4096, 4096);
    }

    ImageFolder images;
    testsupport::TScratchDir scratch{"virelm-dec"};
};

double Q(double x) {
    // Q(x) is the Gaussian tail probability, 0.5·erfc(x/√2).
    return 0.5 * std::erfc(x / std::sqrt(2.0));
}

// ---- Sync of the FEC decoder ------------------------------------------------------------------

struct K7Case {
    const char* name;
    const char* tx; // chain of channel 2
    unsigned modKind;
    std::uint32_t control;
    bool sync;
};

class K7Sync : public Decoder, public ::testing::WithParamInterface<K7Case> {};

TEST_P(K7Sync, OnlyWhenTheDecoderUndoesTheChannelsCode) {
    const K7Case& c = GetParam();
    // Index 1 is the channel "2:" carries, and channel index 4 is left unprogrammed by Open.
    Open(c.tx, c.modKind);
    LoadK7(c.control);
    EXPECT_EQ(DecSync(1), c.sync);
    EXPECT_FALSE(DecSync(9)) << "channels 9 to 16 do not feed the decoder";
    EXPECT_FALSE(DecSync(4)) << "channel 5 is not programmed";
}

// The inversion bit does not matter for QPSK, but offset QPSK needs both the offset bit and the
// inversion bit.
INSTANTIATE_TEST_SUITE_P(
    Chains, K7Sync,
    ::testing::Values(K7Case{"Half_Qpsk", "2:k7-1/2", 1, RateCode(0), true},
                      K7Case{"Half_Qpsk_WrongRate", "2:k7-1/2", 1, RateCode(1), false},
                      K7Case{"Half_Qpsk_OrderBA", "2:k7-1/2", 1, RateCode(0) | kOrderBA, false},
                      K7Case{"Half_Qpsk_InversionIgnored", "2:k7-1/2", 1, RateCode(0) | kInversion, true},
                      K7Case{"Half_Qpsk_OffsetBit", "2:k7-1/2", 1, RateCode(0) | kOffset, false},
                      K7Case{"Half_Bpsk", "2:k7-1/2", 0, RateCode(3), true},
                      K7Case{"Half_Bpsk_QpskRate", "2:k7-1/2", 0, RateCode(0), false},
                      K7Case{"Half_Oqpsk", "2:k7-1/2", 2, RateCode(0) | kOffset | kInversion, true},
                      K7Case{"Half_Oqpsk_WrongInversion", "2:k7-1/2", 2, RateCode(0) | kOffset, false},
                      K7Case{"Dvb34", "2:dvb-3/4", 1, RateCode(1), true},
                      K7Case{"Dvb34_HalfRate", "2:dvb-3/4", 1, RateCode(0), false},
                      K7Case{"Dvb78", "2:dvb-7/8+rs+scr", 1, RateCode(2), true},
                      K7Case{"Dvb78_WrongRate", "2:dvb-7/8", 1, RateCode(1), false},
                      K7Case{"Dvb23_NoRate", "2:dvb-2/3", 1, RateCode(1), false},
                      K7Case{"Uncoded", "2:none", 1, RateCode(0), false},
                      K7Case{"ProductCode", "2:tpc", 1, RateCode(0), false},
                      K7Case{"EightPsk", "2:k7-1/2", 3, RateCode(0), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Decoder, ProductCodeSyncForItsFrameOnly) {
    Open("2:tpc+rs+scr;3:k7-1/2");
    struct Case {
        const char* name;
        Tpc t;
        const char* image;
        bool sync;
    };
    // Positional Tpc fields replace members in order. For example {0, 27, 4096, 3249} changes only
    // the block length and the information length.
    const Case cases[] = {
        {"matching", Tpc{}, "TPCH_P4M.BIT", true},
        {"inversion", Tpc{kInversion}, "TPCH_P4M.BIT", false},
        {"channel order", Tpc{kOrderBA}, "TPCH_P4M.BIT", false},
        {"offset QPSK", Tpc{kOffset}, "TPCH_P4M.BIT", false},
        {"block of (64,57)x(64,57)", Tpc{0, 27, 4096, 3249}, "TPCH_P4M.BIT", false},
        {"other unique word", Tpc{0, 27, 2944, 2223, 0x003895B8, 22}, "TPCH_P4M.BIT", false},
        {"decoder too slow", Tpc{0, 255}, "TPCH_P4M.BIT", false},
        {"BPSK image", Tpc{}, "TPCH_P2M.BIT", false},
        {"descrambler after decoding", Tpc{0, 27, 2944, 2223, 0x000F50B8, 20, 0x906}, "TPCH_P4M.BIT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTpc(c.t, c.image);
        EXPECT_EQ(DecSync(1), c.sync);
        EXPECT_FALSE(DecSync(2)) << "channel 3 sends the K=7 code";
    }
    // An additive scrambler before the decoder spoils the code words.
    LoadTpc(Tpc{});
    // Any non-zero value in these scrambler registers breaks sync.
    Pair(522, 4, 0x06);
    Pair(522, 5, 0x09);
    EXPECT_FALSE(DecSync(1));
}

TEST_F(Decoder, NeverSyncWithTheTableLoaderOrAnotherDecoder) {
    Open("2:k7-1/2+rs");
    // None of these images is the K=7 decoder, so decoder sync stays off and the Reed-Solomon
    // stage finds nothing behind it.
    for (const char* image : {"dec_ram.BIT", "VK8P24M.BIT", "TR23_M.BIT", "H32B32P4M.BIT"}) {
        SCOPED_TRACE(image);
        Load("DEC", image);
        Write(kDev, 512, 0);
        EXPECT_FALSE(DecSync(1));
        LoadRsIess();
        EXPECT_EQ(RsSync(1), 0u);
    }
}

// ---- Reed-Solomon stage --------------------------------------------------------------------

TEST_F(Decoder, ReedSolomonSyncBehindASynchronisedDecoderOnly) {
    // Channel 2 carries Reed-Solomon behind TPC, while channel 3 carries TPC alone.
    Open("2:tpc+rs;3:tpc");
    LoadTpc(Tpc{});
    struct Case {
        const char* name;
        std::uint32_t block, shift, rows;
        const char* image;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {"IESS 204/188, 12 rows shifted by 17", 204, 17, 12, "rs_i16_m.BIT", 3},
        {"2t = 8: frame only", 204, 17, 12, "rs_i08_m.BIT", 1},
        {"16 rows", 204, 17, 16, "rs_i16_m.BIT", 0},
        {"row shift 16", 204, 16, 12, "rs_i16_m.BIT", 0},
        {"block 255", 255, 17, 12, "rs_i16_m.BIT", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadRsIess(c.block, c.shift, c.rows, c.image);
        EXPECT_EQ(RsSync(1), c.bits);
        EXPECT_EQ(RsSync(2), 0u) << "channel 3 sends no Reed-Solomon code";
    }
    Load("RS", "RS_DVB_S.BIT");
    EXPECT_EQ(RsSync(1), 3u) << "the DVB decoder is the transmitter's code";
    for (const char* image : {"RS_OFF_M.BIT", "RS160D_S.BIT", "rs_c_m.BIT"}) {
        Load("RS", image);
        EXPECT_EQ(RsSync(1), 0u) << image;
    }
    // Without the FEC decoder's sync the Reed-Solomon stage finds nothing.
    LoadRsIess();
    LoadTpc(Tpc{kInversion});
    EXPECT_EQ(RsSync(1), 0u);
}

// ---- Error counts --------------------------------------------------------------------------

TEST_F(Decoder, ErrorCountsNearTheTheoreticalBitErrorRate) {
    // QPSK at Es/N0 = 4 dB: Q(sqrt(Es/N0)) of the hard decisions.
    const double p = Q(std::sqrt(std::pow(10.0, 0.4)));
    // At 4 dB, p = Q(1.585) ≈ 0.0565.
    Open("2:k7-1/2;3:tpc", 1, 4.0);
    LoadK7(0);
    const int reads = 40;
    double sum = 0;
    std::vector<std::uint32_t> first;
    for (int r = 0; r < reads; ++r) {
        first.push_back(Counter(1));
        sum += first.back();
    }
    // With 65536 bits per count, the mean is about 3700 errors and sd ≈ 59. Over 40 reads the
    // tolerance is 4·59/√40 ≈ 37.
    const double n = 65536, mean = n * p, sd = std::sqrt(n * p * (1 - p));
    EXPECT_NEAR(sum / reads, mean, 4 * sd / std::sqrt(reads))
        << "ratio " << sum / reads / n << " against " << p;
    EXPECT_NE(first[0], first[1]) << "every read takes a new count";
    // 32768 is half of 65536.
    EXPECT_EQ(Counter(2), 32768u) << "a decoder out of sync sees every other bit wrong";
    EXPECT_EQ(Counter(9), 0u) << "channel 10 has no decoder";

    // The same seed gives the same counts; another seed others.
    Open("2:k7-1/2;3:tpc", 1, 4.0);
    LoadK7(0);
    std::vector<std::uint32_t> again;
    for (int r = 0; r < reads; ++r)
        again.push_back(Counter(1));
    EXPECT_EQ(again, first);
    // The fourth argument is the seed, so seed 2 must give a different count sequence from seed 1.
    Open("2:k7-1/2;3:tpc", 1, 4.0, 2);
    LoadK7(0);
    std::vector<std::uint32_t> other;
    for (int r = 0; r < reads; ++r)
        other.push_back(Counter(1));
    EXPECT_NE(other, first);

    // The product-code decoder counts per block of 2944 bits.
    LoadTpc(Tpc{});
    double tpc = 0;
    for (int r = 0; r < reads; ++r)
        tpc += TpcCount(2);
    // For 2944 bits, m ≈ 166 and s ≈ 12.5, which gives a tolerance of about 7.9.
    const double m = 2944 * p, s = std::sqrt(2944 * p * (1 - p));
    EXPECT_NEAR(tpc / reads, m, 4 * s / std::sqrt(reads));
}

TEST_F(Decoder, FewErrorsAtTheDefaultSignalToNoiseRatio) {
    Open("2:k7-1/2");
    LoadK7(0);
    // 12 dB: p = Q(3.98) = 3.4e-5, about 2.2 errors per 65536 bits.
    double sum = 0;
    for (int r = 0; r < 200; ++r)
        sum += Counter(1);
    // The tolerance is an absolute 1.5e-5 on the error ratio.
    EXPECT_NEAR(sum / 200 / 65536, Q(std::sqrt(std::pow(10.0, 1.2))), 1.5e-5);
}

// ---- Overheating ---------------------------------------------------------------------------

TEST_F(Decoder, OverheatingClearsBitSevenOfItsFpgaOnly) {
    Open("2:k7-1/2");
    LoadK7(0);
    Load("RS", "RS_OFF_M.BIT");
    // Bit 7 of 513 (decoder) and of 641 (Reed-Solomon) is set while the FPGA is fine and cleared
    // while it overheats.
    EXPECT_EQ(Read(kDev, 513) & 0x80, 0x80u);
    SimBoardControl::SetOverheat(kDev, "DEC", true);
    EXPECT_EQ(Read(kDev, 513) & 0x80, 0u);
    EXPECT_EQ(Read(kDev, 641) & 0x80, 0x80u);
    EXPECT_TRUE(DecSync(1)) << "the sync flag stays";
    SimBoardControl::SetOverheat(kDev, "RS", true);
    EXPECT_EQ(Read(kDev, 641) & 0x80, 0u);
    SimBoardControl::SetOverheat(kDev, "DEC", false);
    EXPECT_EQ(Read(kDev, 513) & 0x80, 0x80u);

    SimConfig c = SimConfig::Defaults();
    c.rsOverheat = true;
    // rsOverheat in the configuration makes the Reed-Solomon FPGA overheated from bring-up on.
    SimBoardControl::Reset(c);
    BringUp(kDev, images);
    EXPECT_EQ(Read(kDev, 513) & 0x80, 0x80u);
    EXPECT_EQ(Read(kDev, 641) & 0x80, 0u) << "overheated from the start";
}

// ---- Modulation table ----------------------------------------------------------------------

TEST_F(Decoder, ModulationTableSurvivesTheNextDecoderImage) {
    Open("2:tpc", 3); // 8PSK
    Tpc t;
    // Divisor 18 replaces the QPSK default of 27 for this 8PSK case.
    t.divisor = 18;
    LoadTpc(t, "TPCH_P8M.BIT");
    EXPECT_FALSE(DecSync(1)) << "8PSK product-code decoding needs a modulation table";

    // Two words, 01 02 03 04 and 05 06 07 08, bytes 0 and 2 to 514, 1 and 3 to 515.
    Load("DEC", "dec_ram.BIT");
    // Writing 0 to 513 opens a table load and 255 closes it. The bytes alternate between 514 and
    // 515, shifted and unmasked.
    Write(kDev, 513, 0);
    for (std::uint32_t w : {0x04030201u, 0x08070605u}) {
        Write(kDev, 514, w);
        Write(kDev, 515, w >> 8);
        Write(kDev, 514, w >> 16);
        Write(kDev, 515, w >> 24);
    }
    Write(kDev, 513, 255);
    LoadTpc(t, "TPCH_P8M.BIT");
    EXPECT_EQ(SimBoardControl::DecoderTable(kDev), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(DecSync(1));

    // A file larger than the table RAM fills it and no more.
    Load("DEC", "dec_ram.BIT");
    Write(kDev, 513, 0);
    // The loop writes 65636 bytes and the table keeps the first 65536. The last one kept is i =
    // 65535, whose low byte is 0xFF.
    for (std::uint32_t i = 0; i < 65536 + 100; ++i)
        Write(kDev, 514 + (i & 1), i);
    Write(kDev, 513, 255);
    EXPECT_EQ(SimBoardControl::DecoderTable(kDev).size(), 65536u);
    EXPECT_EQ(SimBoardControl::DecoderTable(kDev).back(), 0xFFu);

    // A table load cut short by another image keeps the previous table.
    Load("DEC", "dec_ram.BIT");
    Write(kDev, 513, 0);
    Write(kDev, 514, 9);
    // A single byte written and then interrupted by another image leaves the earlier full table in
    // place.
    LoadTpc(t, "TPCH_P8M.BIT");
    EXPECT_EQ(SimBoardControl::DecoderTable(kDev).size(), 65536u);
}

// ---- Decoder output ------------------------------------------------------------------------

TEST_F(Decoder, OutputIsTheSourceDataForTheChainThatUndoesTheTransmitter) {
    // Channels 1 and 4 carry the same TPC + RS + scrambler chain, so one loaded chain must decode
    // both.
    Open("1:tpc+rs+scr;2:k7-1/2+scr;3:dvb-3/4;4:tpc+rs+scr");
    LoadTpc(Tpc{});
    Descrambler(520, 0);
    LoadRsIess();
    Descrambler(648, 1); // V.35
    EXPECT_TRUE(OutputIsSource(0)) << "TPC, Reed-Solomon and descrambler after it";
    EXPECT_TRUE(OutputIsSource(3));
    EXPECT_FALSE(OutputIsSource(1)) << "channel 2 sends the K=7 code";

    // Output pace: clock x 2 bits x Cod1 x Cod2 bytes / 8.
    const StreamSettings s = Output(0);
    // 2223/2964 is exactly 0.75, so at 1e6 Hz the rate is 1e6·2·0.75·188/204/8 ≈ 172794 bytes per
    // second.
    EXPECT_NEAR(s.codeRate, 2223.0 / 2964.0 * 188.0 / 204.0, 1e-9);
    EXPECT_NEAR(s.clockHz, kClockKHz * 1000, 1.0);
    EXPECT_NEAR(StreamByteRate(s), s.clockHz * 2 * 0.75 * 188 / 204 / 8, 1e-6);

    // 0x100009 has bits 20, 3 and 0 set.
    Descrambler(648, 3, 0x100009); // x^20 + x^3 + 1 typed in
    EXPECT_TRUE(OutputIsSource(0));
    Descrambler(648, 3, 0x100021);
    EXPECT_FALSE(OutputIsSource(0)) << "another polynomial";
    Descrambler(648, 2);
    EXPECT_FALSE(OutputIsSource(0)) << "3.20C";
    Descrambler(648, 0);
    Descrambler(520, 1);
    EXPECT_FALSE(OutputIsSource(0)) << "descrambled before the Reed-Solomon decoder";
    Descrambler(520, 0);
    Descrambler(648, 1);
    // Bit 1 of 648 turns the differential decoder on and bit 0 the inverter. Either one spoils the
    // output.
    Write(kDev, 648, (1u << 2) | 2); // differential decoder on
    EXPECT_FALSE(OutputIsSource(0));
    Write(kDev, 648, (1u << 2) | 1); // inverter on
    EXPECT_FALSE(OutputIsSource(0));
    Write(kDev, 648, 1u << 2);
    // This is bit 7 of the Reed-Solomon control register.
    Write(kDev, 640, 0x80); // additive descrambler of the Reed-Solomon decoder
    EXPECT_FALSE(OutputIsSource(0));
    Load("RS", "RS_OFF_M.BIT");
    EXPECT_FALSE(OutputIsSource(0)) << "Reed-Solomon bypassed";

    // The K=7 chain with its scrambler: either descrambler undoes it when no outer code lies between.
    LoadK7(0);
    Load("RS", "RS_OFF_M.BIT");
    Descrambler(520, 1);
    EXPECT_TRUE(OutputIsSource(1));
    EXPECT_NEAR(Output(1).codeRate, 0.5, 1e-12);
    Descrambler(648, 1);
    EXPECT_FALSE(OutputIsSource(1)) << "descrambled twice";
    Descrambler(520, 0);
    EXPECT_TRUE(OutputIsSource(1));
    Descrambler(648, 0);
    EXPECT_FALSE(OutputIsSource(1)) << "left scrambled";

    // Punctured: rate 3/4.
    LoadK7(RateCode(1));
    EXPECT_TRUE(OutputIsSource(2));
    EXPECT_NEAR(StreamByteRate(Output(2)), Output(2).clockHz * 2 * 0.75 / 8, 1e-6);
}

// Channel 10 is programmed with a K=7 chain, but channels 9..16 never reach the decoder, so a
// block is all zeros.
TEST_F(Decoder, ChannelsNineToSixteenGiveZeros) {
    Open("10:k7-1/2");
    LoadK7(0);
    const StreamSettings s = Output(9);
    EXPECT_FALSE(s.decoderRunning);
    EXPECT_EQ(SimBoardControl::ExpectedBlock(s, 0, 1024), Bytes(1024, 0));
}

} // namespace
