// The FEC decoder loader against the simulated board: images, register sequences for every
// decoder kind, modulation tables, refusals, code rates and the error-ratio reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BoardRig.h"
#include "DecCodes.h"
#include "DecLoader.h"
#include "DecProductCode.h"

namespace board_test {
namespace {

using platform::MessageKind;
using virelm::sim::FaultSpec;

// Refusal text expected, as a Warning, when kind 0 or kind 8 is offered a modulation other than
// BPSK, QPSK or OQPSK. The constant on the next line is the text the refusal matrix expects for
// kinds 3, 5 and 6.
const std::string WrongModulation = "Данный вид модуляции не поддерживается!";
const std::string WrongModulationForKind = "Данный вид модуляции для данного декодера не поддерживается!";

// Registers of the decoder FPGA.
constexpr std::uint32_t Control = 512, Rate = 513, Low = 514, High = 515, SyncIdx = 516, SyncData = 517,
                        ScrIdx = 522, ScrData = 523, TpcIdx = 524, TpcData = 525;

// Prints in upper case with no prefix or zero padding, the same way BoardEvents renders register
// values, so expected and observed strings compare exactly. For example, 0x906 becomes "906" and
// 300 becomes "12C". Sixteen bytes hold eight digits and the terminator.
std::string Hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

// The board's view of a load: images (file name only) and register writes, in order.
std::vector<std::string> BoardEvents() {
    std::vector<std::string> events;
    // Walks the simulated board's call log in call order, so the list keeps the exact interleaving
    // of image loads, writes and reads. Calls of any other name are skipped.
    for (const auto& call : SimBoardControl::Calls()) {
        if (call.name == "FPGALoad") {
            const std::string args = call.arguments;
            // Cuts everything up to the last slash and also the final character of the arguments.
            // An argument that ends in a path plus one closing character therefore yields the bare
            // file name, such as "VK7P24M.BIT". With no slash, npos + 1 wraps to 0 and only the
            // last character is dropped.
            const size_t slash = args.find_last_of('/');
            events.push_back("image " + args.substr(slash + 1, args.size() - slash - 2));
        } else if (call.name == "_devoutp") {
            unsigned reg = 0, value = 0;
            // Both numbers are parsed as hex after a dollar sign. The register is then printed in
            // decimal and the value in hex, giving events like "512 := 80". A failed parse leaves
            // the zero defaults.
            std::sscanf(call.arguments.c_str(), "$%X $%X", &reg, &value);
            events.push_back(std::to_string(reg) + " := " + Hex(value));
        } else if (call.name == "_devinp") {
            unsigned reg = 0;
            std::sscanf(call.arguments.c_str(), "$%X", &reg);
            events.push_back("read " + std::to_string(reg));
        }
    }
    return events;
}

// Last value written to each index of a register file (index register, data register).
std::map<std::uint32_t, std::uint32_t> FileValues(std::uint32_t indexReg, std::uint32_t dataReg) {
    std::map<std::uint32_t, std::uint32_t> values;
    const auto writes = SimBoardControl::Writes();
    // Pairs an index-register write with the write right after it, but only when that next write
    // goes to the data register. A later write to the same index replaces the earlier value, and
    // the i + 1 < size guard gives an empty map for an empty log.
    for (size_t i = 0; i + 1 < writes.size(); ++i)
        if (writes[i].index == indexReg && writes[i + 1].index == dataReg)
            values[writes[i].value] = writes[i + 1].value;
    return values;
}

// Expected events, written from the register rules.
struct TExpect {
    std::vector<std::string> Events;
    // Each builder step appends one event string in BoardEvents' format and returns the same
    // object, so a whole expected sequence is written as one chain.
    TExpect& Image(const std::string& name) {
        Events.push_back("image " + name);
        return *this;
    }
    TExpect& W(std::uint32_t reg, std::uint32_t value) {
        Events.push_back(std::to_string(reg) + " := " + Hex(value));
        return *this;
    }
    // One register-file entry is two writes, the index first and then the value, which is the
    // order FileValues relies on when it reads them back.
    TExpect& Pair(std::uint32_t ir, std::uint32_t dr, std::uint32_t index, std::uint32_t value) {
        return W(ir, index).W(dr, value);
    }
    TExpect& Sync(std::uint32_t i, std::uint32_t v) { return Pair(SyncIdx, SyncData, i, v); }
    TExpect& Tpc(std::uint32_t i, std::uint32_t v) { return Pair(TpcIdx, TpcData, i, v); }
    TExpect& Scr(std::uint32_t i, std::uint32_t v) { return Pair(ScrIdx, ScrData, i, v); }
    // Unique word bytes (unmasked shifts) of the three words, indices 0-11.
    TExpect& UniqueWord(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        std::uint32_t index = 0;
        for (std::uint32_t w : {a, b, c})
            for (int k = 0; k < 4; ++k)
                Sync(index++, w >> (8 * k));
        return *this;
    }
    // Lengths, thresholds and the unique word's length and place, in writing order.
    TExpect& Frame(std::uint32_t L, std::uint32_t I, std::uint32_t N, std::uint32_t search,
                   std::uint32_t check, std::uint32_t uwLen, std::uint32_t uwDel) {
        // Lengths go low then high at 18/19, 20/21 and 22/23, again unmasked: L = 2944 writes B80
        // at 18 and B at 19. The two gains follow at 24 and 25, and the unique word's length and
        // place come last, at 16 and 17.
        return Sync(18, L)
            .Sync(19, L >> 8)
            .Sync(20, I)
            .Sync(21, I >> 8)
            .Sync(22, N)
            .Sync(23, N >> 8)
            .Sync(24, search)
            .Sync(25, check)
            .Sync(16, uwLen)
            .Sync(17, uwDel);
    }
    TExpect& AddScrambler(std::uint32_t p, std::uint32_t s) {
        // The polynomial's three bytes go to indices 4, 5 and 20, and the start state's to 6, 7
        // and 22, in that order. For example, p = 0x906 writes 906, 9 and 0.
        return Scr(4, p).Scr(5, p >> 8).Scr(20, p >> 16).Scr(6, s).Scr(7, s >> 8).Scr(22, s >> 16);
    }
};

class DecLoad : public BoardRig {
  protected:
    void SetUp() override {
        // Each image file only has to exist, so its content is just a label. The table files hold
        // one or two words, and the first word later identifies which table was sent.
        BoardRig::SetUp();
        for (const char* name : {"VK7P24M.BIT", "VK8P24M.BIT", "TR23_M.BIT", "TPCH_P2M.BIT", "TPCH_P4M.BIT",
                                 "TPCH_P8M.BIT", "TPCH_16M.BIT", "H32B32P4M.BIT"})
            WriteFile(std::string("Firmware/DEC/M/") + name, std::string("decoder image ") + name);
        WriteFile("Firmware/DEC/dec_ram.BIT", "table loader");
        // By the table tests below, this 8PSK file is chosen by modulation 3 with code 0. The
        // three 16QAM files are chosen by codes 0, 1 and 2 at modulation 4.
        WriteWords("Firmware/DEC/TPC_P8M.IQ", {0x44332211u});
        WriteWords("Firmware/DEC/en300744.iq", {0x0A0B0C0Du});
        WriteWords("Firmware/DEC/en300429.iq", {0x01020304u, 0x05060708u});
        WriteWords("Firmware/DEC/comt_aha.iq", {0xCAFEBABEu});
        // Board index 0 is the one whose state Firmware(0) reports. Cod1 and DECLoaded are reset
        // and the logs and messages cleared, so each test sees only its own load.
        Board.emplace(0);
        Board->Cod1 = 0.0f;
        Board->DECLoaded = false;
        SimBoardControl::ClearLogs();
        Messages.clear();
        Dec.TPC.NumBlocks = 243;
        // Both product-code settings get known starting values: 243 blocks for kind 6, and a
        // (64,57)x(46,39) code for the operator-defined kind.
        Dec.TPCH.TPCOptions = DefaultOptions();
    }
    void TearDown() override {
        Board.reset();
        BoardRig::TearDown();
    }

    static TTPCOptions DefaultOptions() {
        // (64,57)x(46,39) has the same lengths as standard kind 0: L = 64·46 = 2944 and I = 57·39
        // = 2223.
        TTPCOptions o;
        o.nX = 64;
        o.kX = 57;
        o.nY = 46;
        o.kY = 39;
        o.NumBlocks = 1;
        o.UWLen = 20;
        o.UW0_31 = o.UW32_63 = o.UW64_95 = "00000000";
        o.SyncGain = 1;
        o.FindGain = 3;
        return o;
    }

    bool Load(std::uint8_t mod, double clock = 1000) {
        // The decoder settings, channel order and inversion go as one aggregate. The clock
        // defaults to 1000, the value at which most of the rate numbers below are worked out.
        return Loader.LoadDEC(*Board, {Dec, ChOrder, SpectrInv}, mod, clock);
    }
    // Nothing reached the board and no flag or rate changed.
    void ExpectNothingLoaded() {
        // Besides the empty board log and the two untouched fields, no exit or quit code may be
        // set, so a refusal never ends the program.
        EXPECT_TRUE(BoardEvents().empty());
        EXPECT_FALSE(Board->DECLoaded);
        EXPECT_EQ(Board->Cod1, 0.0f);
        EXPECT_FALSE(Exits.exitCode());
        EXPECT_FALSE(Exits.quitCode());
    }

    // Held in an optional so TearDown can destroy the board before the rig's own teardown, and so
    // tests can drop it to run without a board.
    std::optional<TVirelHWClass> Board;
    TDecLoader Loader;
    TDEC Dec;
    std::uint8_t ChOrder = 0;
    std::uint8_t SpectrInv = 0;
};

// Control word and image of the single-register kinds ------------------------------------------

struct TWordCase {
    const char* Name;
    std::uint8_t Kind;
    // Selects the convolutional rate: 0 is 1/2, 1 is 3/4 and 2 is 7/8, as the Cod1 column shows.
    std::uint8_t Rate; // NSK.Kind
    std::uint8_t Mod;
    std::uint8_t ChOrder;
    std::uint8_t SpectrInv;
    const char* Image;
    std::uint32_t Word; // bits worked out from the rules by hand
    float Cod1;
};

// bit 0 channel order, bit 1 inversion (sense per kind), bits 2-3 convolutional rate, bit 7 OQPSK
const TWordCase WordCases[] = {
    {"K7_Half_BPSK_BA", 0, 0, 0, 1, 0, "VK7P24M.BIT", 13, 0.5f},         // 1 + 3<<2
    {"K7_Half_QPSK_BA", 0, 0, 1, 1, 0, "VK7P24M.BIT", 1, 0.5f},          // rate code 0 beyond BPSK
    {"K7_Half_OQPSK_BA_Inv", 0, 0, 2, 1, 0, "VK7P24M.BIT", 131, 0.5f},   // 1 + 2 + 128
    {"K7_Half_OQPSK_AB_NoInv", 0, 0, 2, 0, 1, "VK7P24M.BIT", 128, 0.5f}, // bit 1 off with "Нет"
    {"K7_3of4_QPSK", 0, 1, 1, 0, 0, "VK7P24M.BIT", 4, 0.75f},            // 1<<2
    {"K7_7of8_BPSK", 0, 2, 0, 0, 0, "VK7P24M.BIT", 8, 0.875f},           // 2<<2
    {"K7_3of4_QPSK_InvIgnored", 0, 1, 1, 0, 0, "VK7P24M.BIT", 4, 0.75f}, // no bit 1 without OQPSK
    {"K8_BPSK", 8, 0, 0, 0, 0, "VK8P24M.BIT", 12, 0.5f},                 // 3<<2
    {"K8_OQPSK_Inv", 8, 0, 2, 0, 0, "VK8P24M.BIT", 130, 0.5f},           // 2 + 128
    {"K8_QPSK_BA", 8, 0, 1, 1, 1, "VK8P24M.BIT", 1, 0.5f},
    {"Trellis_8PSK_Inv", 3, 0, 3, 0, 0, "TR23_M.BIT", 2, 2.0f / 3.0f}, // inverted sense: "Есть" sets it
    {"Trellis_8PSK_NoInv_BA", 3, 0, 3, 1, 1, "TR23_M.BIT", 1, 2.0f / 3.0f},
    {"Trellis_OrderTwo", 3, 0, 3, 2, 1, "TR23_M.BIT", 0, 2.0f / 3.0f}, // order 2: bit 0 stays 0
};

// The table above bears out these rules. Bit 0 is set only when ChOrder is 1, so order 2 leaves it
// clear. Bit 1 is set when SpectrInv is 0: for kinds 0 and 8 only under OQPSK, for trellis at any
// modulation. The rate code is 3 only for rate 1/2 at BPSK, and 0 for rate 1/2 at the other
// modulations.
class DecControlWord : public DecLoad, public ::testing::WithParamInterface<TWordCase> {};

// One load must produce exactly one image followed by the control word, set Cod1 to the case's
// rate and leave no message. decWorking confirms the simulated firmware took the image.
TEST_P(DecControlWord, ImageThenControlWord) {
    const TWordCase& c = GetParam();
    Dec.DECKind = c.Kind;
    Dec.NSK.Kind = c.Rate;
    ChOrder = c.ChOrder;
    SpectrInv = c.SpectrInv;
    EXPECT_TRUE(Load(c.Mod));
    EXPECT_EQ(BoardEvents(), TExpect().Image(c.Image).W(Control, c.Word).Events);
    EXPECT_FLOAT_EQ(Board->Cod1, c.Cod1);
    EXPECT_TRUE(Board->DECLoaded);
    EXPECT_TRUE(Messages.messages().empty());
    EXPECT_TRUE(SimBoardControl::Firmware(0).decWorking);
}

// Each case's Name becomes the test name, so names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Kinds, DecControlWord, ::testing::ValuesIn(WordCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Kind 6 writes a block count before the control word. 300 is 0x12C, so Low gets 12C and High gets
// 300 >> 8 = 1. Control 3 is order bit 0 plus bit 1, which here comes from SpectrInv = 1.
TEST_F(DecLoad, TpcWritesBlockCountThenControlWord) {
    Dec.DECKind = 6;
    Dec.TPC.NumBlocks = 300; // 0x12C
    SpectrInv = 1;           // direct sense for the product-code images
    ChOrder = 1;
    EXPECT_TRUE(Load(1));
    EXPECT_EQ(BoardEvents(), TExpect().Image("H32B32P4M.BIT").W(Low, 300).W(High, 1).W(Control, 3).Events);
    // The product code (32,26)x(32,21) carries 546 information bits in 1024.
    EXPECT_FLOAT_EQ(Board->Cod1, 546.0f / 1024.0f);
    EXPECT_TRUE(Board->DECLoaded);
}

// Refusal matrix -------------------------------------------------------------------------------

TEST_F(DecLoad, RefusalMatrixOfKindAndModulation) {
    // Accepted modulations 0 BPSK .. 5 8QAM per kind, and the refusal text for the others.
    const std::map<int, std::pair<std::string, std::string>> loaders = {
        {0, {"111000", WrongModulation}},        {3, {"000100", WrongModulationForKind}},
        {5, {"111110", WrongModulationForKind}}, {6, {"010000", WrongModulationForKind}},
        {8, {"111000", WrongModulation}},
    };
    // Tries every kind from 0 to 9 against modulations 0 to 5, resetting logs, messages and the
    // flag for each pair so each result stands alone. Kinds 1, 2, 4, 7 and 9 have no entry and
    // must fail silently.
    for (int kind = 0; kind <= 9; ++kind) {
        for (int mod = 0; mod <= 5; ++mod) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " modulation " + std::to_string(mod));
            SimBoardControl::ClearLogs();
            Messages.clear();
            Board->DECLoaded = false;
            Dec.DECKind = static_cast<std::uint8_t>(kind);
            const bool loaded = Load(static_cast<std::uint8_t>(mod));
            const auto it = loaders.find(kind);
            if (it == loaders.end()) { // no loader: nothing at all, not even a message
                EXPECT_FALSE(loaded);
                EXPECT_TRUE(BoardEvents().empty());
                EXPECT_TRUE(Messages.messages().empty());
                EXPECT_FALSE(Board->DECLoaded);
                continue;
            }
            // Character number mod of the pattern says whether that modulation is accepted: kind
            // 3's "000100" allows only 8PSK, and kind 6's "010000" allows only QPSK.
            const bool accepted = it->second.first[mod] == '1';
            EXPECT_EQ(loaded, accepted);
            EXPECT_EQ(Board->DECLoaded, accepted);
            if (accepted) {
                EXPECT_TRUE(Messages.messages().empty());
                ASSERT_FALSE(BoardEvents().empty());
            } else {
                // A refusal gives exactly one Warning carrying the kind's text, and no board
                // access at all.
                EXPECT_EQ(Messages.messages(), (std::vector<platform::MessageRecorder::Message>{
                                                   {MessageKind::Warning, it->second.second}}));
                EXPECT_TRUE(BoardEvents().empty());
            }
        }
    }
}

TEST_F(DecLoad, RefusedModulationKeepsTheRate) {
    // The first load at QPSK sets Cod1 to 0.5. The refused trellis load afterwards must leave that
    // value, so the refusal comes before the rate is touched.
    Dec.DECKind = 0;
    ASSERT_TRUE(Load(1));
    SimBoardControl::ClearLogs();
    Dec.DECKind = 3; // trellis takes only 8PSK
    EXPECT_FALSE(Load(1));
    EXPECT_FLOAT_EQ(Board->Cod1, 0.5f);
    EXPECT_TRUE(BoardEvents().empty());
}

// Missing files ----------------------------------------------------------------------------------

TEST_F(DecLoad, MissingImageIsReportedAndNothingLoads) {
    // A missing image gives one Error whose text holds the full path under Root plus the rig's
    // missing-file tail, and nothing else happens.
    RemoveFile("Firmware/DEC/M/TR23_M.BIT");
    Dec.DECKind = 3;
    EXPECT_FALSE(Load(3));
    EXPECT_EQ(Messages.messages(),
              (std::vector<platform::MessageRecorder::Message>{
                  {MessageKind::Error, "Файл " + Root + "Firmware/DEC/M/TR23_M.BIT" + FileMissingTail}}));
    ExpectNothingLoaded();
}

TEST_F(DecLoad, MissingImageAfterATableLoadsNoTable) {
    // At 8PSK, kind 5 sends a table through the table loader before its image. The image's absence
    // must therefore be found before the table loader runs: exactly one message, and the firmware
    // is never marked working.
    RemoveFile("Firmware/DEC/M/TPCH_P8M.BIT");
    Dec.DECKind = 5;
    EXPECT_FALSE(Load(3));
    ASSERT_EQ(Messages.count(), 1u);
    ExpectNothingLoaded();
    EXPECT_FALSE(SimBoardControl::Firmware(0).decWorking);
}

TEST_F(DecLoad, MissingTableIsReportedAndNothingLoads) {
    // Files removed in earlier iterations stay removed, but each iteration removes the table its
    // own code selects at 16QAM and expects that file to be named. This message ends in its own
    // literal tail rather than FileMissingTail.
    for (std::uint8_t code : {0, 1, 2}) {
        SCOPED_TRACE(int(code));
        const char* names[] = {"en300744.iq", "en300429.iq", "comt_aha.iq"};
        RemoveFile(std::string("Firmware/DEC/") + names[code]);
        SimBoardControl::ClearLogs();
        Messages.clear();
        Dec.DECKind = 5;
        Dec.TPCH.TPCOptions.MODCode = code;
        EXPECT_FALSE(Load(4));
        EXPECT_EQ(Messages.messages(),
                  (std::vector<platform::MessageRecorder::Message>{
                      {MessageKind::Error, "Файл " + Root + "Firmware/DEC/" + names[code] + " не найден!"}}));
        ExpectNothingLoaded();
    }
}

TEST_F(DecLoad, OperatorTableFileMissingOrNotChosen) {
    // Code 3 takes the operator's table path as given. An empty path, an absent file and a
    // directory are each refused, quoting the path unchanged and without Root prepended.
    Dec.DECKind = 5;
    Dec.TPCH.TPCOptions.MODCode = 3;
    for (const std::string& file : {std::string(), Root + "User/absent.iq", Root + "Firmware"}) {
        SCOPED_TRACE(file);
        Messages.clear();
        Dec.TPCH.TPCOptions.ModeCodeFile = file;
        EXPECT_FALSE(Load(4));
        EXPECT_EQ(Messages.texts(), std::vector<std::string>{"Файл " + file + " не найден!"});
        ExpectNothingLoaded();
    }
}

TEST_F(DecLoad, MissingTableLoaderImage) {
    // The table-loader image is required whenever a table is sent, as it is here at 8PSK.
    RemoveFile("Firmware/DEC/dec_ram.BIT");
    Dec.DECKind = 5;
    EXPECT_FALSE(Load(3));
    EXPECT_EQ(Messages.texts(),
              std::vector<std::string>{"Файл " + Root + "Firmware/DEC/dec_ram.BIT" + FileMissingTail});
    ExpectNothingLoaded();
}

// Modulation tables --------------------------------------------------------------------------------

TEST_F(DecLoad, TableWordsGoThroughTheTableLoaderBeforeTheImage) {
    // 513 bytes: 128 words, then the single trailing byte is not sent.
    std::string bytes;
    // Byte i is i & 0xFF, so the 513th byte wraps back to 0. Only the first 512 bytes, 128 whole
    // words, are sent.
    for (int i = 0; i < 513; ++i)
        bytes += static_cast<char>(i & 0xFF);
    WriteFile("User/own.iq", bytes);
    Dec.DECKind = 5;
    Dec.TPCH.Kind = 4;
    Dec.TPCH.TPCOptions.MODCode = 3;
    Dec.TPCH.TPCOptions.ModeCodeFile = Root + "User/own.iq";
    ASSERT_TRUE(Load(4));
    TExpect e;
    // The table is bracketed: the table-loader image, Rate := 0, the words, Rate := 255, and then
    // the decoder image and its control word.
    e.Image("dec_ram.BIT").W(Rate, 0);
    for (std::uint32_t k = 0; k < 128; ++k) {
        const std::uint32_t b0 = (4 * k) & 0xFF, b1 = (4 * k + 1) & 0xFF, b2 = (4 * k + 2) & 0xFF,
                            b3 = (4 * k + 3) & 0xFF;
        // Words are little-endian. For k = 0, bytes 0 to 3 give 0x03020100, written as Low
        // 3020100, High 30201, Low 302 and High 3.
        const std::uint32_t w = b0 | b1 << 8 | b2 << 16 | b3 << 24;
        e.W(Low, w).W(High, w >> 8).W(Low, w >> 16).W(High, w >> 24);
    }
    e.W(Rate, 255).Image("TPCH_16M.BIT").W(Control, 0);
    const std::vector<std::string> events = BoardEvents();
    // Only the prefix is compared. The event right after it is the rate divisor, checked on its
    // own.
    ASSERT_GT(events.size(), e.Events.size());
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + e.Events.size()), e.Events);
    EXPECT_EQ(events[e.Events.size()], "513 := D"); // rate divisor at 1000 kHz, 16QAM: 13
}

TEST_F(DecLoad, EachModulationCodeChoosesItsTable) {
    struct {
        std::uint8_t Mod, Code;
        std::uint32_t FirstWord;
    } cases[] = {{3, 0, 0x44332211u}, {4, 0, 0x0A0B0C0Du}, {4, 1, 0x01020304u}, {4, 2, 0xCAFEBABEu}};
    // In each case the first table word appears unmasked at Low and shifted by 8 at High, as
    // events 2 and 3. These come after the table-loader image and Rate := 0.
    for (const auto& c : cases) {
        SCOPED_TRACE("mod " + std::to_string(c.Mod) + " code " + std::to_string(c.Code));
        SimBoardControl::ClearLogs();
        Dec.DECKind = 5;
        Dec.TPCH.TPCOptions.MODCode = c.Code;
        ASSERT_TRUE(Load(c.Mod));
        const std::vector<std::string> events = BoardEvents();
        ASSERT_GE(events.size(), 4u);
        EXPECT_EQ(events[0], "image dec_ram.BIT");
        EXPECT_EQ(events[1], "513 := 0");
        EXPECT_EQ(events[2], "514 := " + Hex(c.FirstWord));
        EXPECT_EQ(events[3], "515 := " + Hex(c.FirstWord >> 8));
        EXPECT_TRUE(SimBoardControl::Firmware(0).decWorking);
    }
}

TEST_F(DecLoad, NoTableBelow8PSK) {
    Dec.DECKind = 5;
    // Below 8PSK, kind 5 goes straight to its image. BPSK uses the P2M file, while QPSK and OQPSK
    // both use the P4M file.
    for (std::uint8_t mod : {0, 1, 2}) {
        SimBoardControl::ClearLogs();
        ASSERT_TRUE(Load(mod));
        EXPECT_EQ(BoardEvents().front(), mod == 0 ? "image TPCH_P2M.BIT" : "image TPCH_P4M.BIT");
    }
}

// Standard TPC-Hamming codes -----------------------------------------------------------------------

TEST_F(DecLoad, TpchKind0RegistersAtQpsk) {
    // Kind 0 at QPSK writes control word 0, then divisor 27 (QPSK at 1000), then the unique word,
    // the frame values, the product-code file and a zeroed scrambler. Index 121 gets 1 before the
    // file and 16 after it. Index 80 packs the X type in the high nibble and the Y type in the low
    // nibble, giving 0x66.
    Dec.DECKind = 5;
    Dec.TPCH.Kind = 0;
    ASSERT_TRUE(Load(1, 1000));
    TExpect e;
    e.Image("TPCH_P4M.BIT").W(Control, 0).W(Rate, 27);
    e.UniqueWord(0x000F50B8, 0, 0).Frame(2944, 2223, 1, 1, 3, 20, 0);
    // (64,57): 7 checks, type 6, pad 0; (46,39): type 6, pad 18; B = 2223 div 8 + 1 = 278.
    e.Tpc(121, 1).Tpc(64, 0x81).Tpc(65, 278);
    e.Tpc(73, 17).Tpc(74, 9).Tpc(75, 0x906).Tpc(76, 4).Tpc(77, 0x475);
    e.Tpc(80, 0x66).Tpc(81, 0).Tpc(82, 0).Tpc(83, 18).Tpc(84, 0).Tpc(85, 0).Tpc(86, 0);
    // Index 92 gets 12, which is TPCRateCode for QPSK at clock 1000.
    e.Tpc(88, 0x210).Tpc(89, 0x50).Tpc(90, 24).Tpc(91, 24).Tpc(92, 12).Tpc(104, 0).Tpc(105, 78).Tpc(121, 16);
    e.AddScrambler(0, 0);
    EXPECT_EQ(BoardEvents(), e.Events);
    // 0.75 equals 2223 / (2944 + 20): the information bits over the coded bits plus the 20-bit
    // unique word. It is not 2223 / 2944, which is about 0.755.
    EXPECT_FLOAT_EQ(Board->Cod1, 0.75f);
    EXPECT_TRUE(Board->DECLoaded);
}

TEST_F(DecLoad, TpchKind6RegistersAtBpskWithInversionAndOrder) {
    Dec.DECKind = 5;
    Dec.TPCH.Kind = 6;
    ChOrder = 1;
    SpectrInv = 1;
    ASSERT_TRUE(Load(0, 1000));
    TExpect e;
    // Kind 6 at BPSK: control word 3 from order and inversion, and divisor 53 for BPSK at 1000.
    e.Image("TPCH_P2M.BIT").W(Control, 3).W(Rate, 53);
    e.UniqueWord(0xF8DD4258, 0x0F0FAAAA, 0x0000CCCC).Frame(3584, 1716, 7, 3, 7, 80, 0);
    // (28,22) type 5 pad 4; (32,26) type 5 pad 0; (4,3) single parity type 10 pad 0;
    // B = 22*26*3 div 8 + 1 = 215; widths 12, 12 and 28 for the single-parity Z axis.
    e.Tpc(121, 1).Tpc(64, 0x80).Tpc(65, 215);
    e.Tpc(80, 0x55).Tpc(81, 0x0A).Tpc(82, 4).Tpc(83, 0).Tpc(84, 0).Tpc(85, 0).Tpc(86, 0);
    e.Tpc(88, 0x18C).Tpc(89, 0x3C).Tpc(90, 24).Tpc(91, 24).Tpc(92, 25).Tpc(104, 0).Tpc(105, 78).Tpc(121, 16);
    e.AddScrambler(0, 0);
    EXPECT_EQ(BoardEvents(), e.Events);
    // The expected value is 7·1716 / (7·3584 + 80) = 12012 / 25168: seven blocks plus the 80-bit
    // unique word.
    EXPECT_FLOAT_EQ(Board->Cod1, 0.47727272f);
}

TEST_F(DecLoad, TpchKind10RegistersAt16QamAfterTheTable) {
    Dec.DECKind = 5;
    Dec.TPCH.Kind = 10;
    Dec.TPCH.TPCOptions.MODCode = 0;
    ASSERT_TRUE(Load(4, 10000));
    TExpect e;
    // Code 0 at 16QAM is the one-word file. Its word 0x0A0B0C0D goes out as four writes, with Rate
    // := 0 before and Rate := 255 after.
    e.Image("dec_ram.BIT").W(Rate, 0).W(Low, 0x0A0B0C0D).W(High, 0x0A0B0C).W(Low, 0x0A0B).W(High, 0x0A);
    e.W(Rate, 255).Image("TPCH_16M.BIT").W(Control, 0);
    e.W(Rate, 0); // 60 / (40 + 0.1) gives 1, less one
    e.UniqueWord(0x0000F50B, 0, 0).Frame(256, 225, 14, 0, 2, 16, 0);
    // (16,15) single parity in (8,16]: type 12 pad 0 on both axes; B = 225 div 8 + 1 = 29;
    // widths 28 on both axes; rate code 200 / 320 clamped to 1.
    e.Tpc(121, 1).Tpc(64, 0x80).Tpc(65, 29);
    e.Tpc(73, 17).Tpc(74, 9).Tpc(75, 0x906).Tpc(76, 4).Tpc(77, 0x475);
    e.Tpc(80, 0xCC).Tpc(81, 0).Tpc(82, 0).Tpc(83, 0).Tpc(84, 0).Tpc(85, 0).Tpc(86, 0);
    e.Tpc(88, 0x39C).Tpc(89, 0x70).Tpc(90, 24).Tpc(91, 24).Tpc(92, 1).Tpc(104, 0).Tpc(105, 78).Tpc(121, 16);
    e.AddScrambler(0, 0);
    EXPECT_EQ(BoardEvents(), e.Events);
    // 0.875 = 14·225 / (14·256 + 16) = 3150 / 3600.
    EXPECT_FLOAT_EQ(Board->Cod1, 0.875f);
}

TEST_F(DecLoad, TpchKind7UsesTheSharedScramblerFile) {
    Dec.DECKind = 5;
    Dec.TPCH.Kind = 7;
    ASSERT_TRUE(Load(2, 1000)); // OQPSK: bit 7
    const std::vector<std::string> events = BoardEvents();
    ASSERT_GE(events.size(), 14u);
    // Event 0 is the image and event 1 is the control word, where OQPSK sets bit 7 (0x80). The
    // last twelve events carry polynomial 0x906 and start 0xB37 in the scrambler file.
    EXPECT_EQ(events[1], "512 := 80");
    const std::vector<std::string> tail(events.end() - 12, events.end());
    EXPECT_EQ(tail, TExpect().AddScrambler(0x906, 0xB37).Events);
    EXPECT_FLOAT_EQ(Board->Cod1, 0.3125f);
}

TEST_F(DecLoad, EveryStandardCodeWritesItsFrameLengthsAndRate) {
    // Coded length, information length, blocks and rate of the eleven codes.
    const struct {
        std::uint32_t L, I, N;
        float Cod1;
    } codes[] = {
        {2944, 2223, 1, 0.75f},       {2944, 2223, 1, 0.75f},          {16288, 14280, 1, 0.875f},
        {16288, 14280, 1, 0.875f},    {4096, 3249, 1, 3249.0f / 4116}, {2916, 2209, 1, 0.75f},
        {3584, 1716, 7, 0.47727272f}, {3840, 1210, 1, 0.3125f},        {4096, 3249, 30, 97470.0f / 122944},
        {4096, 2028, 1, 0.48331743f}, {256, 225, 14, 0.875f}};
    Dec.DECKind = 5;
    // For each of the eleven standard kinds at QPSK, the last values written to sync indices 18 to
    // 22 are read back. Index 18 holds L unmasked, so OR-ing in the masked high byte from 19
    // reproduces L. Index 22 holds N, which stays below 256 here.
    for (std::uint8_t kind = 0; kind < 11; ++kind) {
        SCOPED_TRACE(int(kind));
        SimBoardControl::ClearLogs();
        Dec.TPCH.Kind = kind;
        ASSERT_TRUE(Load(1));
        std::map<std::uint32_t, std::uint32_t> sync = FileValues(SyncIdx, SyncData);
        EXPECT_EQ(sync[18] | (sync[19] & 0xFF) << 8, codes[kind].L);
        EXPECT_EQ(sync[20] | (sync[21] & 0xFF) << 8, codes[kind].I);
        EXPECT_EQ(sync[22], codes[kind].N);
        EXPECT_FLOAT_EQ(Board->Cod1, codes[kind].Cod1);
    }
}

// Rate divisor and rate code ------------------------------------------------------------------------

TEST(DecRates, DivisorAndRateCodeTables) {
    // m = 1, 2, 3, 4 (BPSK, QPSK, 8PSK, 16QAM)
    const std::uint32_t divisor1000[] = {53, 27, 18, 13};
    const std::uint32_t code1000[] = {25, 12, 8, 6};
    const std::uint32_t code10000[] = {2, 1, 1, 1};
    // The divisors fit trunc(60 / (m·clock/1000 + 0.1)) − 1: for m = 1 at 1000, 60 / 1.1 = 54.5,
    // truncated to 54, less one gives 53. The codes fit trunc(200 / (8·m·clock/1000)) kept within
    // 1 to 255: m = 3 at 1000 gives 200 / 24 = 8.33, so 8.
    for (unsigned m = 1; m <= 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(RateDivisor(m, 1000), divisor1000[m - 1]);
        EXPECT_EQ(TPCRateCode(m, 1000), code1000[m - 1]);
        EXPECT_EQ(TPCRateCode(m, 10000), code10000[m - 1]);
    }
    // At clock 0.001 both quotients are huge, so both cap at 255. At 100000 the divisor's quotient
    // is already 0, and it is not lowered further.
    EXPECT_EQ(RateDivisor(1, 0.001), 255u); // a very low clock caps at 255
    EXPECT_EQ(TPCRateCode(1, 0.001), 255u);
    EXPECT_EQ(RateDivisor(4, 100000), 0u); // 60 / 400.1 truncates to 0 and stays 0
}

TEST_F(DecLoad, RateRegistersFollowModulationAndClock) {
    // Kind 1 at each modulation. OQPSK expects QPSK's values, as both use m = 2, while 8PSK and
    // 16QAM use m = 3 and 4.
    Dec.DECKind = 5;
    Dec.TPCH.Kind = 1;
    const struct {
        std::uint8_t Mod;
        double Clock;
        std::uint32_t Divisor, Code;
    } cases[] = {{0, 1000, 53, 25}, {1, 1000, 27, 12}, {2, 1000, 27, 12}, {3, 1000, 18, 8},
                 {4, 1000, 13, 6},  {0, 10000, 4, 2},  {1, 10000, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Mod) + " at " + std::to_string(c.Clock));
        SimBoardControl::ClearLogs();
        ASSERT_TRUE(Load(c.Mod, c.Clock));
        // Writes() gives (register, value) pairs in order. The loop checks that every Control
        // write is directly followed by the Rate write, and every index-92 write by the rate code.
        const auto writes = Writes();
        // The divisor follows the control word; the rate code is data of product-code index 92.
        for (size_t i = 0; i + 1 < writes.size(); ++i) {
            if (writes[i].first == Control) {
                EXPECT_EQ(writes[i + 1], std::make_pair(Rate, c.Divisor));
            }
            if (writes[i] == std::make_pair(TpcIdx, 92u)) {
                EXPECT_EQ(writes[i + 1], std::make_pair(TpcData, c.Code));
            }
        }
    }
}

TEST_F(DecLoad, ZeroClockIsRefusedForTheRateRegisters) {
    Dec.DECKind = 5;
    // For kind 5, which writes the rate registers, zero, negative and NaN clocks are each refused
    // with one message before anything reaches the board.
    for (double clock : {0.0, -5.0, std::nan("")}) {
        Messages.clear();
        EXPECT_FALSE(Load(1, clock));
        EXPECT_EQ(Messages.count(), 1u);
        ExpectNothingLoaded();
    }
    Dec.DECKind = 0; // the convolutional decoders do not use the clock
    EXPECT_TRUE(Load(1, 0.0));
}

// Non-standard TPC-Hamming code ---------------------------------------------------------------------

class DecNonStandard : public DecLoad {
  protected:
    // Kind 11 takes its whole code from TPCOptions. These values are the starting point that the
    // tests below edit.
    void SetUp() override {
        DecLoad::SetUp();
        Dec.DECKind = 5;
        Dec.TPCH.Kind = 11;
        TTPCOptions& o = Dec.TPCH.TPCOptions;
        o.NumBlocks = 2;
        o.UWLen = 20;
        o.UW0_31 = "000f50b8";
        // "1" is read as hex like the others, giving word 1.
        o.UW32_63 = "1";
        o.UW64_95 = "ABCDEF012"; // nine digits: the leading one drops out (32 bits)
        o.DPRMG = 1;
        o.SyncGain = 2;
        o.FindGain = 5;
        o.AddSCRPol = 0x906;
        o.AddSCRSet = 0x475;
        o.DelLastBit = 3;
        o.AddScrSync = 1;
    }
};

// AddSCRON is left at 0 here, so the scrambler file gets zeros. The trailing Scr(13, 1) comes from
// AddScrSync = 1. The frame carries N = 2, gains 2 and 5, and unique-word length 20.
TEST_F(DecNonStandard, ScramblerAfterTheDecoder) {
    ASSERT_TRUE(Load(1, 1000));
    // L = 64*46 = 2944, I = 57*39 - 3 = 2220.
    TExpect e;
    e.Image("TPCH_P4M.BIT").W(Control, 0).W(Rate, 27);
    e.UniqueWord(0x000F50B8, 1, 0xBCDEF012).Frame(2944, 2220, 2, 2, 5, 20, 0);
    e.Tpc(121, 1).Tpc(64, 0x81).Tpc(65, 278);
    e.Tpc(73, 17).Tpc(74, 9).Tpc(75, 0x906).Tpc(76, 4).Tpc(77, 0x475);
    e.Tpc(80, 0x66).Tpc(81, 0x80).Tpc(82, 0).Tpc(83, 18).Tpc(84, 0).Tpc(85, 0).Tpc(86, 0);
    e.Tpc(88, 0x210).Tpc(89, 0x50).Tpc(90, 24).Tpc(91, 24).Tpc(92, 12).Tpc(104, 0).Tpc(105, 78).Tpc(121, 16);
    e.AddScrambler(0, 0).Scr(13, 1);
    EXPECT_EQ(BoardEvents(), e.Events);
    // Cod1 = 4440 / 5908, about 0.7515. len_blk keeps the coded length L of the last kind-11 load,
    // and later serves as the error ratio's divisor.
    EXPECT_FLOAT_EQ(Board->Cod1, float(2.0 * 2220 / (2.0 * 2944 + 20)));
    EXPECT_EQ(Loader.len_blk(), 2944u);
}

TEST_F(DecNonStandard, ScramblerBeforeTheDecoder) {
    Dec.TPCH.TPCOptions.AddSCRON = 1;
    Dec.TPCH.TPCOptions.AddScrSync = 0;
    ASSERT_TRUE(Load(1, 1000));
    const std::vector<std::string> events = BoardEvents();
    TExpect tpc;
    tpc.Tpc(121, 1).Tpc(64, 0x81).Tpc(65, 278).Tpc(80, 0x66);
    TExpect scr;
    scr.AddScrambler(0x906, 0x475).Scr(13, 0);
    // 3 + 1 + 12 + 12 frame-sync pairs before the product-code file.
    const size_t tpcStart = 3 + 2 * 22;
    ASSERT_GT(events.size(), tpcStart + tpc.Events.size());
    EXPECT_EQ(std::vector<std::string>(events.begin() + tpcStart, events.begin() + tpcStart + 8), tpc.Events);
    EXPECT_EQ(std::vector<std::string>(events.end() - 14, events.end()), scr.Events);
}

// Starting again from the defaults, this builds a 32x32x4 code with Reduce2 = 2 and the unique
// word deleted. Reduce2 lands at product-code index 86 and UWDel at sync index 17. B = 2028 div 8
// + 1 = 254, counting the unreduced information bits 26·26·3.
TEST_F(DecNonStandard, RemovedUniqueWordAndThreeAxes) {
    TTPCOptions& o = Dec.TPCH.TPCOptions;
    o = DefaultOptions();
    o.nX = o.nY = 32;
    o.kX = o.kY = 26;
    o.nZ = 4;
    o.kZ = 3;
    o.Reduce2 = 2;
    o.UWDel = 1;
    o.NumBlocks = 3;
    ASSERT_TRUE(Load(1, 1000));
    // L = 32*32*4 - 2*32 = 4032, I = 26*26*3 - 2*26 = 1976; rate (3*1976 - 20) / (3*4032).
    std::map<std::uint32_t, std::uint32_t> sync = FileValues(SyncIdx, SyncData);
    std::map<std::uint32_t, std::uint32_t> tpc = FileValues(TpcIdx, TpcData);
    EXPECT_EQ(sync[18], 4032u);
    EXPECT_EQ(sync[19], 4032u >> 8);
    EXPECT_EQ(sync[20], 1976u);
    EXPECT_EQ(sync[17], 1u);
    EXPECT_EQ(tpc[86], 2u);
    EXPECT_EQ(tpc[65], 2028u / 8 + 1);
    EXPECT_EQ(tpc[81], 10u);              // (4,3) single parity
    EXPECT_EQ(tpc[88], (12u << 5) | 12u); // three axes: width 12
    EXPECT_EQ(tpc[89], (1u << 5) | 28u);  // single-parity Z: 28
    // With the unique word deleted, its 20 bits are taken from the information rather than added
    // to the coded length: 5908 / 12096.
    EXPECT_FLOAT_EQ(Board->Cod1, float((3.0 * 1976 - 20) / (3.0 * 4032)));
    EXPECT_EQ(Loader.len_blk(), 4032u);
}

TEST_F(DecNonStandard, AdditionalParityTypesTheShortenedYAxis) {
    TTPCOptions& o = Dec.TPCH.TPCOptions;
    o.nY = 17; // 16 after the additional parity: single parity in (8,16]
    o.kY = 15;
    o.DopOs = 1;
    o.DPRMG = 0;
    // The Y axis is typed as a 16-long single-parity axis (12, the low nibble of 0x6C) with pad 0,
    // yet B still uses kY: 57·15 = 855 bits, and 855 div 8 + 1 = 107.
    ASSERT_TRUE(Load(1, 1000));
    std::map<std::uint32_t, std::uint32_t> tpc = FileValues(TpcIdx, TpcData);
    EXPECT_EQ(tpc[80], 0x6Cu); // X type 6, Y type 12
    EXPECT_EQ(tpc[81], 0x10u); // DopOs << 4
    EXPECT_EQ(tpc[83], 0u);
    EXPECT_EQ(tpc[88], (24u << 5) | 16u); // vY = 24 with the additional parity
    EXPECT_EQ(tpc[89], (3u << 5) | 16u);
    EXPECT_EQ(tpc[65], 57u * 15 / 8 + 1);
}

// Edit changes the kind-11 options so they no longer fit the register rules.
struct TMisfit {
    const char* Name;
    void (*Edit)(TTPCOptions&);
};

// In order: kX 70 exceeds nX 64; nZ is given without kZ; 62 leaves 2 check bits; (20,16) exceeds
// its type's length; 128·128·16 = 262144 coded bits pass 16 bits; deleting 8192 bits leaves no
// information; a 16-bit block cannot lose a 96-bit word; nX 0 and AddSCRON 2 are outside their
// stored ranges.
const TMisfit Misfits[] = {
    {"InfoLongerThanCode", [](TTPCOptions& o) { o.kX = 70; }},
    {"ZAxisHalfGiven", [](TTPCOptions& o) { o.nZ = 4; }},
    {"UnsupportedChecks", [](TTPCOptions& o) { o.kX = 62; }},             // two check bits
    {"AxisTooLongForType", [](TTPCOptions& o) { o.nX = 20, o.kX = 16; }}, // 4 checks: at most 8
    {"CodedBlockOver16Bits",
     [](TTPCOptions& o) { o.nX = o.nY = 128, o.kX = o.kY = 120, o.nZ = 16, o.kZ = 15; }},
    {"NoInformationLeft", [](TTPCOptions& o) { o.DelLastBit = 8192; }},
    {"UniqueWordEatsTheFrame",
     [](TTPCOptions& o) { o.nX = o.nY = 4, o.kX = o.kY = 3, o.UWLen = 96, o.UWDel = 1, o.NumBlocks = 1; }},
    {"StoredFieldOutOfRange", [](TTPCOptions& o) { o.nX = 0; }},
    {"StoredListOutOfRange", [](TTPCOptions& o) { o.AddSCRON = 2; }},
};

class DecNonStandardMisfit : public DecNonStandard, public ::testing::WithParamInterface<TMisfit> {};

// Every misfit gives exactly one Error and nothing reaches the board. len_blk stays 0 because no
// kind-11 load succeeded in this test.
TEST_P(DecNonStandardMisfit, IsRefusedWithAMessage) {
    GetParam().Edit(Dec.TPCH.TPCOptions);
    EXPECT_FALSE(Load(1, 1000));
    ASSERT_EQ(Messages.count(), 1u);
    EXPECT_EQ(Messages.messages()[0].kind, MessageKind::Error);
    ExpectNothingLoaded();
    EXPECT_EQ(Loader.len_blk(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Codes, DecNonStandardMisfit, ::testing::ValuesIn(Misfits),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DecLoad, StoredIndicesOutsideTheirTablesAreRefused) {
    const struct {
        const char* Text;
        void (*Edit)(TDEC&);
        std::uint8_t Mod;
    } cases[] = {
        {"Недопустимое значение DEC.NSK.Kind (3) в настройках декодера!",
         [](TDEC& d) { d.DECKind = 0, d.NSK.Kind = 3; }, 1},
        {"Недопустимое значение DEC.TPCH.Kind (12) в настройках декодера!",
         [](TDEC& d) { d.DECKind = 5, d.TPCH.Kind = 12; }, 1},
        {"Недопустимое значение DEC.TPCH.TPCOptions.MODCode (4) в настройках декодера!",
         [](TDEC& d) { d.DECKind = 5, d.TPCH.Kind = 0, d.TPCH.TPCOptions.MODCode = 4; }, 4},
        {"Недопустимое значение DEC.TPC.NumBlocks (0) в настройках декодера!",
         [](TDEC& d) { d.DECKind = 6, d.TPC.NumBlocks = 0; }, 1},
    };
    // Each case puts one stored index just past its range: NSK.Kind 3, TPCH.Kind 12, MODCode 4 or
    // zero blocks. It expects the single message naming that field and value. Dec is restored
    // after each case so edits do not carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Messages.clear();
        TDEC saved = Dec;
        c.Edit(Dec);
        EXPECT_FALSE(Load(c.Mod));
        EXPECT_EQ(Messages.texts(), std::vector<std::string>{c.Text});
        ExpectNothingLoaded();
        Dec = saved;
    }
}

TEST_F(DecLoad, SyncModeOfTheAdditiveScrambler) {
    // Sync_i_scr is static and writes the mode as scrambler index 13, the same pair that the
    // kind-11 loads append.
    TDecLoader::Sync_i_scr(*Board, 1);
    EXPECT_EQ(BoardEvents(), TExpect().Scr(13, 1).Events);
}

// Error ratio ---------------------------------------------------------------------------------------

TEST_F(DecLoad, ErrorRatioOfTheCounterKinds) {
    // Counter 0x123456 in the low bytes of 514, 515, 516 (upper bits of each read ignored).
    const double c = 0x123456;
    const struct {
        std::uint8_t Kind;
        std::optional<double> Ratio;
    } cases[] = {{0, c / 65536}, {1, c / 131072}, {2, c / 65536}, {3, c / 65536},   {4, 0.0},
                 {6, c / 65536}, {7, 0.0},        {8, c / 65536}, {9, std::nullopt}};
    // All kinds read the three registers. Kinds 0, 2, 3, 6 and 8 divide by 65536, kind 1 by
    // 131072, kinds 4 and 7 give 0, and kind 9 gives no ratio at all.
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.Kind));
        SimBoardControl::ClearLogs();
        SimBoardControl::QueueReadValues(Low, {0xFFFFFF56});
        SimBoardControl::QueueReadValues(High, {0x00001234});
        SimBoardControl::QueueReadValues(SyncIdx, {0xAB12});
        Dec.DECKind = k.Kind;
        EXPECT_EQ(Loader.ReadDECErrors(*Board, Dec), k.Ratio);
        EXPECT_EQ(BoardEvents(), (std::vector<std::string>{"read 514", "read 515", "read 516"}));
    }
}

TEST_F(DecLoad, ErrorRatioOfTheProductCodeReadsItsFile) {
    Dec.DECKind = 5;
    // After the three counter reads, kind 5 selects index 0x7A (122) and then 0x7B (123). Only the
    // low three bits of 122 count: (0x1FD & 7) << 8 | 0x3C = 1340, divided by the kind's coded
    // length, for example 1340 / 2944 for kind 0.
    for (std::uint8_t kind : {0, 2, 10}) {
        SCOPED_TRACE(int(kind));
        const double length[] = {2944, 0, 16288, 0, 0, 0, 0, 0, 0, 0, 256};
        Dec.TPCH.Kind = kind;
        SimBoardControl::ClearLogs();
        SimBoardControl::ClearReadValues();
        // 525 is read and dropped before each read of 524: give it values that would show.
        SimBoardControl::QueueReadValues(TpcData, {0xFF, 0xFF});
        SimBoardControl::QueueReadValues(TpcIdx, {0x1FD, 0x3C}); // 122: bits 0-2 = 5; 123: 0x3C
        const std::optional<double> ratio = Loader.ReadDECErrors(*Board, Dec);
        ASSERT_TRUE(ratio.has_value());
        EXPECT_DOUBLE_EQ(*ratio, double((5 << 8) | 0x3C) / length[kind]);
        EXPECT_EQ(BoardEvents(),
                  (std::vector<std::string>{"read 514", "read 515", "read 516", "524 := 7A", "read 525",
                                            "read 524", "524 := 7B", "read 525", "read 524"}));
    }
}

TEST_F(DecLoad, NonStandardRatioNeedsABlockLength) {
    Dec.DECKind = 5;
    Dec.TPCH.Kind = 11;
    // A kind-11 ratio divides by len_blk, which is 0 until a kind-11 load succeeds, so there is no
    // ratio yet. After a load with DelLastBit 0 the divisor is 2944, and the queued 0 and 0x2E
    // give 46 / 2944.
    EXPECT_EQ(Loader.ReadDECErrors(*Board, Dec), std::nullopt); // no kind-11 load yet
    Dec.TPCH.TPCOptions.DelLastBit = 0;
    ASSERT_TRUE(Load(1));
    SimBoardControl::QueueReadValues(TpcIdx, {0x0, 0x2E}); // 46 errors
    EXPECT_EQ(Loader.ReadDECErrors(*Board, Dec), 46.0 / 2944);
    Dec.TPCH.Kind = 12; // an unknown stored kind has no length
    EXPECT_EQ(Loader.ReadDECErrors(*Board, Dec), std::nullopt);
}

// The first access that fails ends the reading with no ratio: its box may run while the board
// object is freed, so nothing after it may reach the board.
TEST_F(DecLoad, ErrorRatioEndsAtTheFirstFailedAccess) {
    Dec.DECKind = 5;
    Dec.TPCH.Kind = 0;
    const std::vector<std::string> all = {"read 514", "read 515",  "read 516", "524 := 7A", "read 525",
                                          "read 524", "524 := 7B", "read 525", "read 524"};
    // Skip counts only calls of the named function. The nine accesses are seven reads (514, 515,
    // 516, 525, 524, 525, 524) and two selects. So failing after three good reads stops at five
    // events, with the failed read of 525 last.
    const struct {
        const char* Call;
        std::uint32_t Skip; // calls of that function that still succeed
        std::size_t Events; // the accesses made, the failed one last
    } cases[] = {{"_devinp", 0, 1}, {"_devinp", 1, 2}, {"_devinp", 2, 3},  {"_devoutp", 0, 4},
                 {"_devinp", 3, 5}, {"_devinp", 4, 6}, {"_devoutp", 1, 7}, {"_devinp", 5, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Call) + " failing after " + std::to_string(c.Skip));
        // A good reading first ends the previous case's outage, so that this failure has a box.
        SimBoardControl::ClearFaults();
        ASSERT_TRUE(Loader.ReadDECErrors(*Board, Dec).has_value());
        Messages.clear();
        SimBoardControl::ClearLogs();
        FaultSpec fault;
        fault.call = c.Call;
        fault.skip = c.Skip;
        SimBoardControl::InjectFault(fault);
        EXPECT_EQ(Loader.ReadDECErrors(*Board, Dec), std::nullopt);
        // Each failure shows one message, and only the accesses up to and including the failed one
        // reach the board.
        EXPECT_EQ(Messages.count(), 1u);
        EXPECT_EQ(BoardEvents(), std::vector<std::string>(all.begin(), all.begin() + c.Events));
    }
    SimBoardControl::ClearFaults();
}

// A message service that fails: the failure stays inside the loader.
class TFailingMessages : public platform::MessageService {
  public:
    // Counts the attempt before throwing, so the test can tell that a box was asked for.
    void show(platform::MessageKind, const std::string&) override {
        ++Shown;
        throw std::runtime_error("no box");
    }
    int Shown = 0;
};

TEST_F(DecLoad, NoExceptionLeavesTheLoader) {
    TFailingMessages failing;
    // The failing service replaces the rig's recorder only for this load and is swapped back
    // before the checks, so later messages go to Messages again.
    platform::SetMessageService(&failing);
    Dec.DECKind = 3; // refused for QPSK: the box fails
    bool loaded = true;
    // The loader must catch the service's exception and still report the load as refused.
    EXPECT_NO_THROW(loaded = Load(1));
    platform::SetMessageService(&Messages);
    EXPECT_FALSE(loaded);
    EXPECT_GE(failing.Shown, 1);
    ExpectNothingLoaded();
}

// Without a board -----------------------------------------------------------------------------------

TEST_F(DecLoad, WithoutABoardNothingIsSentAndTheRatioIsZero) {
    Board.reset();
    // Index 255 gives a board object with no hardware. The load reports success and sets DECLoaded
    // and Cod1 as usual but sends nothing, and the ratio is 0 rather than no value.
    TVirelHWClass none(255);
    SimBoardControl::ClearLogs();
    Dec.DECKind = 5;
    Dec.TPCH.Kind = 0;
    EXPECT_TRUE(Loader.LoadDEC(none, {Dec, 0, 0}, 1, 1000));
    EXPECT_TRUE(none.DECLoaded);
    EXPECT_FLOAT_EQ(none.Cod1, 0.75f);
    EXPECT_EQ(Loader.ReadDECErrors(none, Dec), 0.0);
    EXPECT_TRUE(BoardEvents().empty());
}

// Without a board nothing is loaded, so neither an image nor a table is looked for: a program
// folder without decoder files loads every decoder kind without a box; the settings are still
// checked.
TEST_F(DecLoad, WithoutABoardNoImageOrTableIsLookedFor) {
    Board.reset();
    // Removing the whole decoder folder shows that, without a board, no image or table is looked
    // up. This includes the operator-table case, whose path names an absent file.
    std::filesystem::remove_all(Dir / "Firmware" / "DEC");
    TVirelHWClass none(255);
    SimBoardControl::ClearLogs();
    struct {
        const char* name;
        std::uint8_t kind, tpchKind, mod, modCode;
        float cod1;
    } cases[] = {
        {"nsk7_qpsk", DecNSK7, 0, 1, 0, 0.5f},
        {"trellis_8psk", DecTrellis, 0, Mod8PSK, 0, 2.0f / 3.0f},
        {"tpch_8psk_table", DecTPCH, 0, Mod8PSK, 0, 0.75f},
        {"tpch_16qam_table", DecTPCH, 0, Mod16QAM, 1, 0.75f},
        {"tpch_16qam_own_table", DecTPCH, 0, Mod16QAM, 3, 0.75f},
        {"nsk8_bpsk", DecNSK8, 0, 0, 0, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dec.DECKind = c.kind;
        Dec.NSK.Kind = 0;
        Dec.TPCH.Kind = c.tpchKind;
        Dec.TPCH.TPCOptions.MODCode = c.modCode;
        Dec.TPCH.TPCOptions.ModeCodeFile = (Dir / "absent.iq").string();
        none.DECLoaded = false;
        none.Cod1 = 0;
        EXPECT_TRUE(Loader.LoadDEC(none, {Dec, 0, 0}, c.mod, 1000));
        // The streamed text is evaluated only when the expectation fails, so front() is called
        // only on a non-empty list.
        EXPECT_TRUE(Messages.messages().empty()) << Messages.messages().front().text;
        EXPECT_TRUE(none.DECLoaded);
        EXPECT_FLOAT_EQ(none.Cod1, c.cod1);
    }
    // A setting outside its table is refused all the same.
    Dec.DECKind = DecTPCH;
    // MODCode 7 is outside codes 0 to 3 and is refused with one message even without a board.
    Dec.TPCH.TPCOptions.MODCode = 7;
    none.DECLoaded = false;
    EXPECT_FALSE(Loader.LoadDEC(none, {Dec, 0, 0}, Mod16QAM, 1000));
    EXPECT_EQ(Messages.messages().size(), 1u);
    EXPECT_FALSE(none.DECLoaded);
    EXPECT_TRUE(BoardEvents().empty());
}

} // namespace
} // namespace board_test

namespace {

// The type follows the number of check bits n − k, and Pad brings n up to that type's length. 8
// checks give type 7 up to 128, so (100,92) pads 28. 7 checks give type 6 up to 64, 6 give type 5
// up to 32, 5 give type 4 up to 16, and 4 give type 3 up to 8.
TEST(DecAxisCodes, TypeAndPadLadder) {
    struct {
        int n, k;
        std::uint32_t type;
        int pad;
    } xy[] = {{128, 120, 7, 0}, {100, 92, 7, 28},  {64, 57, 6, 0},   {32, 26, 5, 0},  {15, 10, 4, 1},
              {8, 4, 3, 0},     {128, 127, 15, 0}, {65, 64, 15, 63}, {64, 63, 14, 0}, {33, 32, 14, 31},
              {17, 16, 13, 15}, {9, 8, 12, 7},     {5, 4, 11, 3},    {4, 3, 10, 0},   {2, 1, 10, 2},
              {129, 128, 0, 0}, {64, 62, 0, 0},    {64, 61, 0, 0},   {64, 55, 0, 0}};
    // Single parity uses types 10 to 15 for lengths up to 4, 8, 16, 32, 64 and 128, padded to that
    // length: (33,32) is type 14 with pad 31. Type 0 with pad 0 marks a refused axis: length 129,
    // or 2, 3 or 9 check bits.
    for (const auto& c : xy) {
        SCOPED_TRACE(std::to_string(c.n) + "," + std::to_string(c.k));
        const TAxisCode a = XYAxisCode(c.n, c.k);
        EXPECT_EQ(a.Type, c.type);
        EXPECT_EQ(a.Pad, c.pad);
    }
    struct {
        int n, k;
        std::uint32_t type;
        int pad;
    } z[] = {{16, 11, 4, 0}, {8, 4, 3, 0},   {16, 15, 12, 0}, {7, 6, 11, 1},
             {4, 3, 10, 0},  {17, 16, 0, 0}, {16, 10, 0, 0},  {0, 0, 0, 0}};
    // The Z axis stops at length 16: (16,11) is type 4, (16,15) type 12, and (7,6) type 11 with
    // pad 1. The cases (17,16), six checks at (16,10) and the absent axis (0,0) all give type 0.
    for (const auto& c : z) {
        SCOPED_TRACE("Z " + std::to_string(c.n) + "," + std::to_string(c.k));
        const TAxisCode a = ZAxisCode(c.n, c.k);
        EXPECT_EQ(a.Type, c.type);
        EXPECT_EQ(a.Pad, c.pad);
    }
}

// B is the information bits div 8 plus 1 and must fit in 14 bits. When it does not, DeriveTPC
// reports 0 and TPCRegisterMisfit returns a value. Clearing Z brings it back to a fitting 1801.
TEST(DecAxisCodes, BlockByteCountOf14BitsOrZero) {
    TTPCRegisterParams p;
    p.nX = p.nY = 128;
    p.kX = p.kY = 120;
    p.nZ = 16;
    p.kZ = 11; // 120*120*11 = 158400 bits: 19801 bytes do not fit 14 bits
    EXPECT_EQ(DeriveTPC(p).B, 0);
    EXPECT_TRUE(TPCRegisterMisfit(p).has_value());
    p.kZ = 0;
    p.nZ = 0; // 14400 bits: 1801
    EXPECT_EQ(DeriveTPC(p).B, 1801);
    EXPECT_FALSE(TPCRegisterMisfit(p).has_value());
}

} // namespace
