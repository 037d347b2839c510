// Board object against the simulated board: life cycle, bring-up, firmware failures, block
// table, wrapped driver calls, identity.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>

#include "BoardRig.h"

namespace board_test {
namespace {

// "name" or, for a register access, "name $index".
std::vector<std::string> CallKeys() {
    std::vector<std::string> keys;
    for (const auto& call : SimBoardControl::Calls()) {
        std::string key = call.name;
        if (call.name == "_devoutp" || call.name == "_devinp")
            key.append(" ").append(call.arguments, 0, call.arguments.find(' '));
        keys.push_back(key);
    }
    return keys;
}

std::string Reg(std::uint32_t Index) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "_devoutp $%X", Index);
    return buf;
}

// The settings a store without "Config.ini" would give.
void DefaultSettings(TVirelHWClass& b) {
    b.CentralFreq = 1000000;
    b.MaxARU2 = 4032;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        b.MCCarrFreq[ch] = 70000;
        b.MCClockFreq[ch] = 1000;
        b.RecFormat[ch] = 4;
        b.RegARU2Arr[ch] = {1, 4, 4, 1.0};
    }
}

class BringUp : public BoardRig {};

TEST_F(BringUp, CallSequence) {
    TVirelHWClass b(0);
    DefaultSettings(b);
    b.MCRRU1 = 1;
    std::vector<std::string> atHook;
    std::vector<bool> hookArgs;
    Rru1CheckHook = [&](bool checked) {
        atHook = CallKeys();
        hookArgs.push_back(checked);
        b.SetARU1_M(); // what the box's click handler does
    };
    SimBoardControl::ClearLogs();
    ASSERT_TRUE(b.InitializeHW_M());

    std::vector<std::string> expected = {"GetLConvertorType", "FPGALoad", "RAMLoad", "FPGALoad",
                                         "ADCLoadMulti"};
    EXPECT_EQ(atHook, expected);    // the main window's box follows the firmware and the ADC
    expected.push_back(Reg(0x080)); // click handler
    expected.push_back(Reg(0x080)); // SetARU1_M
    expected.push_back("SetCarrierMulti");
    for (std::uint32_t ch = 0; ch < 16; ++ch) {
        for (std::uint32_t r :
             {0x110u, 0x120u, 0x130u, 0x130u, 0x110u, 0x120u, 0x090u, 0x0B0u, 0x0C0u, 0x0F0u})
            expected.push_back(Reg(r + ch));
        for (int i = 0; i < 32; ++i)
            expected.push_back(Reg(0x0D0 + ch));
        expected.push_back(Reg(0x081)); // pack table of two words
        expected.push_back(Reg(0x081));
        expected.push_back(Reg(0x170 + ch));
    }
    for (const char* name : {"MasterGetBuffers", "MasterStop", "MasterLoad", "MasterStart"})
        expected.push_back(name);
    expected.push_back(Reg(0x160));
    EXPECT_EQ(CallKeys(), expected);
    EXPECT_EQ(hookArgs, std::vector<bool>{true});

    const auto calls = SimBoardControl::Calls();
    EXPECT_EQ(calls[1].arguments, "\"DEM\" \"" + Root + "Firmware/FPGA/M/LOAD_RAM.BIT\"");
    EXPECT_EQ(calls[2].arguments, "\"" + Root + "Firmware/RAM/RAM.BIN\"");
    EXPECT_EQ(calls[3].arguments, "\"DEM\" \"" + Root + "Firmware/FPGA/M/DEM_M.BIT\"");
    EXPECT_EQ(SimBoardControl::Calls().at(expected.size() - 2).arguments, "$40000000");
    for (const auto& call : calls)
        EXPECT_EQ(call.result, 0) << call.name << " " << call.arguments;
    // IQ stream off: Reset, channel field 1 (from 17), block code 5 of the 2048-byte IQ blocks.
    EXPECT_EQ(WritesTo(0x160), std::vector<std::uint32_t>{0x00015100u});
    EXPECT_EQ(SimBoardControl::Config().generation, 3);
    EXPECT_EQ(IQBufBytes, 2048u);
    EXPECT_TRUE(Messages.texts().empty());
    EXPECT_FALSE(Exits.exitCode());
    const auto fw = SimBoardControl::Firmware(0);
    EXPECT_TRUE(fw.demWorking && fw.ramLoaded && fw.adcLoaded);
    EXPECT_DOUBLE_EQ(fw.converterHz, 1e9);
}

TEST_F(BringUp, SavedManualGainsBecomeLive) {
    TVirelHWClass b(0);
    DefaultSettings(b);
    b.MCRRU1 = 1;
    b.ARUParam = {7, 3 * 128};
    b.SARU2.Manual[3] = 1;
    b.SARU2.HARU2[3] = 1000;
    b.SARU2.HARU2[4] = 555; // not manual: not taken
    b.LCType = 0;
    ASSERT_TRUE(b.InitializeHW_M());
    EXPECT_EQ(b.HARU1, 7u);
    EXPECT_EQ(b.SARU1, 384u);
    EXPECT_EQ(b.MCRRU2[3], 1);
    EXPECT_EQ(b.ARU2ye[3], 1000u);
    EXPECT_EQ(b.HARU2, 1000u);
    EXPECT_EQ(b.ARU2ye[4], 0u);
    // Channel 3's second gain control went out in manual with that level: (1000 * 8) and bit 15.
    EXPECT_EQ(SimBoardControl::WrittenRegister(0, 0x123) & 0xFFFFu, 8000u | 0x8000u);
    // The first: converter type 1 from the board, manual, attenuation code 7.
    EXPECT_EQ(b.LCType, 1);
    EXPECT_EQ(SimBoardControl::WrittenRegister(0, 0x080), 0xF007B000u);
}

TEST_F(BringUp, NoHookAndAnExceptionInTheHookAreSafe) {
    {
        TVirelHWClass b(0);
        DefaultSettings(b);
        EXPECT_TRUE(b.InitializeHW_M());
    }
    SimBoardControl::Reset(SimConfig::Defaults());
    std::uint8_t dev = 0;
    ASSERT_EQ(CreateDeviceInstance(&dev), 0);
    TVirelHWClass b(0);
    DefaultSettings(b);
    Rru1CheckHook = [](bool) { throw std::runtime_error("window"); };
    EXPECT_TRUE(b.InitializeHW_M()); // the bring-up goes on
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"Внутрення ошибка!"});
    EXPECT_EQ(Exits.quitCode(), 1);
}

// Values no window would set, as an edited "Config.ini" may hold them: the bring-up programs
// every channel without reading past a table, and the words are the documented fallbacks.
TEST_F(BringUp, ValuesFromAnEditedConfigNeverLeaveTheTables) {
    TVirelHWClass b(0);
    DefaultSettings(b);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    b.MCModKind[0] = 200;
    b.MCFapch[0] = b.MCClockFreqMon[0] = b.MCCarrMon[0] = b.MCAPCH[0] = 255;
    b.MCFilter[0] = 200;
    b.RecFormat[0] = 200;
    b.DMDBufSize[0] = 255;
    b.RegARU2Arr[0] = {200, 9, 9, 7.0};
    b.MCClockFreq[0] = nan;
    b.MCCarrFreq[0] = nan;
    b.RegARU2Arr[1] = {4, 9, 9, nan};
    b.MCClockFreq[1] = inf;
    b.MCCarrFreq[1] = inf;
    b.MCClockFreq[2] = -1000;
    b.MCCarrFreq[2] = -70000;
    SimBoardControl::ClearLogs();
    ASSERT_TRUE(b.InitializeHW_M());
    EXPECT_TRUE(Messages.texts().empty());
    EXPECT_EQ(SimBoardControl::CallCount("MasterStart"), 1u);

    // Mode word: no modulation code, PLL band and the three flags cut to their bits, no
    // thresholds (an unknown modulation has none).
    EXPECT_EQ(WritesTo(0x130), (std::vector<std::uint32_t>{0x1C3u, 0x1C3u}));
    // No filter file for code 200; output: type and count as they were (count 0 - 1 in five
    // bits), no block code for 255, which the block table then resets to 0.
    EXPECT_TRUE(WritesTo(0x0D0).empty());
    EXPECT_EQ(WritesTo(0x170), std::vector<std::uint32_t>{0x001F0000u});
    EXPECT_EQ(b.DMDBufSize[0], 0);
    // Unknown second-gain kind: the normal time constants and coefficient 1.
    EXPECT_EQ(WritesTo(0x120).back(), 0x22000000u);
    // A coefficient that is not a number gives threshold 0; time constants cut to three bits.
    EXPECT_EQ(WritesTo(0x111).back(), 4032u << 16);
    EXPECT_EQ(WritesTo(0x121).back(), 0x11000000u);
    // Clocks below and above the table are held at its ends; carriers that are not numbers
    // give 0, a negative one the low 32 bits of Round(2^32 * -70 / FsM).
    const std::pair<std::uint32_t, std::vector<std::uint32_t>> clocks[] = {
        {0, {3, 0xFE000000u, (12u << 16) + 4095}},
        {1, {15, 0x83FFFFFFu, 0}},
        {2, {3, 0xFE000000u, (12u << 16) + 4095}},
    };
    for (const auto& [ch, words] : clocks) {
        EXPECT_EQ(WritesTo(0x0B0 + ch), std::vector<std::uint32_t>{words[0]}) << ch;
        EXPECT_EQ(WritesTo(0x0C0 + ch), std::vector<std::uint32_t>{words[1]}) << ch;
        EXPECT_EQ(WritesTo(0x0F0 + ch), std::vector<std::uint32_t>{words[2]}) << ch;
    }
    EXPECT_EQ(WritesTo(0x090), std::vector<std::uint32_t>{0u});
    EXPECT_EQ(WritesTo(0x091), std::vector<std::uint32_t>{0u});
    EXPECT_EQ(WritesTo(0x092), std::vector<std::uint32_t>{2684354563u});
}

struct FatalCase {
    const char* Name;
    const char* MissingFile; // removed before the bring-up, or nullptr
    virelm::sim::FaultSpec Fault;
    std::vector<std::string> Calls; // driver calls of the bring-up
    std::string Box;                // "" : the fault's text; otherwise the missing-file box of this path
};

void PrintTo(const FatalCase& c, std::ostream* os) {
    *os << c.Name;
}

class FatalBringUp : public BoardRig, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalBringUp, StopsDmaReleasesTheDeviceAndExitsWithCodeOne) {
    const FatalCase& c = GetParam();
    if (c.MissingFile)
        RemoveFile(c.MissingFile);
    if (!c.Fault.call.empty())
        SimBoardControl::InjectFault(c.Fault);
    bool readersMayStart = true;
    {
        TVirelHWClass b(0);
        DefaultSettings(b);
        SimBoardControl::ClearLogs();
        readersMayStart = b.InitializeHW_M();
        EXPECT_EQ(CallNames(), c.Calls);
        SimBoardControl::ClearLogs();
        // Nothing reaches the released device afterwards, the destructor included, and no
        // load or bring-up claims success on it.
        b.SetClockFreq_M(0);
        b.StartMaster();
        EXPECT_EQ(b.ReadPort(6), 0u);
        EXPECT_FALSE(b.FPGALoading("DEC", Root + DemImagePath));
        EXPECT_FALSE(b.RAMLoading(Root + RamImagePath));
        EXPECT_FALSE(b.InitializeHW_M());
    }
    EXPECT_TRUE(CallNames().empty());
    EXPECT_FALSE(readersMayStart);
    EXPECT_EQ(Exits.exitCode(), 1);
    EXPECT_FALSE(SimBoardControl::IsOpen(0));
    const std::string box = c.Box.empty() ? c.Fault.text : "Файл " + Root + c.Box + FileMissingTail;
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{box});
}

virelm::sim::FaultSpec Fault(const char* Call, const char* Text, std::uint32_t Skip = 0) {
    virelm::sim::FaultSpec f;
    f.call = Call;
    f.text = Text;
    f.skip = Skip;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, FatalBringUp,
    ::testing::Values(
        FatalCase{"LoaderImageMissing",
                  LoadRamImagePath,
                  {},
                  {"GetLConvertorType", "MasterStop", "ReleaseDeviceInstance"},
                  LoadRamImagePath},
        FatalCase{"WorkingImageMissing",
                  DemImagePath,
                  {},
                  {"GetLConvertorType", "FPGALoad", "RAMLoad", "MasterStop", "ReleaseDeviceInstance"},
                  DemImagePath},
        FatalCase{"LoaderLoadFails",
                  nullptr,
                  Fault("FPGALoad", "сбой загрузки ПЛИС"),
                  {"GetLConvertorType", "FPGALoad", "MasterStop", "ReleaseDeviceInstance"},
                  ""},
        FatalCase{"RamLoadFails",
                  nullptr,
                  Fault("RAMLoad", "сбой загрузки ОЗУ"),
                  {"GetLConvertorType", "FPGALoad", "RAMLoad", "MasterStop", "ReleaseDeviceInstance"},
                  ""},
        FatalCase{
            "WorkingLoadFails",
            nullptr,
            Fault("FPGALoad", "сбой загрузки ПЛИС", 1),
            {"GetLConvertorType", "FPGALoad", "RAMLoad", "FPGALoad", "MasterStop", "ReleaseDeviceInstance"},
            ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BringUp, AMissingRamImageIsOnlyReported) {
    RemoveFile(RamImagePath);
    TVirelHWClass b(0);
    DefaultSettings(b);
    EXPECT_TRUE(b.InitializeHW_M());
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"Файл " + Root + RamImagePath + FileMissingTail});
    EXPECT_FALSE(Exits.exitCode());
    EXPECT_EQ(SimBoardControl::CallCount("RAMLoad"), 0u);
    EXPECT_EQ(SimBoardControl::CallCount("MasterStart"), 1u);
}

TEST_F(BringUp, AFailedAdcLoadIsReportedAndTheBringUpGoesOn) {
    SimBoardControl::InjectFault(Fault("ADCLoadMulti", "АЦП"));
    TVirelHWClass b(0);
    DefaultSettings(b);
    EXPECT_TRUE(b.InitializeHW_M());
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"Не удалось загрузить АЦП!"});
    EXPECT_EQ(SimBoardControl::CallCount("MasterStart"), 1u);
    EXPECT_FALSE(Exits.exitCode());
}

class Firmware : public BoardRig {};

TEST_F(Firmware, ADecoderImageMissingLaterAsksTheApplicationToEnd) {
    TVirelHWClass b(0);
    DefaultSettings(b);
    ASSERT_TRUE(b.InitializeHW_M());
    const std::string path = Root + "Firmware/DEC/M/none.BIT";
    EXPECT_FALSE(b.FPGALoading("DEC", path));
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"Файл " + path + FileMissingTail});
    EXPECT_EQ(Exits.quitCode(), 1);
    EXPECT_FALSE(Exits.exitCode());
}

TEST_F(Firmware, ADecoderLoadFailureEndsTheProcessAtOnce) {
    TVirelHWClass b(0);
    DefaultSettings(b);
    ASSERT_TRUE(b.InitializeHW_M());
    WriteFile("Firmware/DEC/M/dec.BIT", "image");
    SimBoardControl::InjectFault(Fault("FPGALoad", "ПЛИС DEC не отвечает"));
    EXPECT_FALSE(b.FPGALoading("DEC", Root + "Firmware/DEC/M/dec.BIT"));
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"ПЛИС DEC не отвечает"});
    EXPECT_EQ(Exits.exitCode(), 1);
    EXPECT_FALSE(SimBoardControl::IsOpen(0));
}

class BlockTable : public BoardRig {};

TEST_F(BlockTable, StartMasterLoadsThenStartsEvenWhenTheLoadFails) {
    TVirelHWClass b(0);
    b.GetBuffers();
    SimBoardControl::InjectFault(Fault("MasterLoad", "таблица не принята"));
    SimBoardControl::ClearLogs();
    b.StartMaster();
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"MasterLoad", "MasterStart"}));
    EXPECT_EQ(SimBoardControl::Calls().back().arguments, "$40000000");
    // The board refuses the start without a table: one box per failed call.
    EXPECT_NE(SimBoardControl::Calls().back().result, 0);
    EXPECT_EQ(Messages.texts(),
              (std::vector<std::string>{"таблица не принята", SimBoardControl::LastError()}));
}

TEST_F(BlockTable, GenerationThreeSizesPerChannel) {
    TVirelHWClass b(0);
    ASSERT_EQ(BoardKind, 3);
    b.GetBuffers();
    b.StartMaster();
    for (int ch = 0; ch < 16; ++ch)
        b.DMDBufSize[ch] = static_cast<std::uint8_t>(ch <= 13 ? ch : 0);
    b.DMDBufSize[2] = 9;
    b.DMDBufSize[14] = 20; // from an edited "Config.ini"
    b.IQBufSize = 6;
    SimBoardControl::ClearLogs();
    b.SetBuffersSize();
    EXPECT_EQ(CallNames(), std::vector<std::string>{"MasterStop"}); // and DMA stays stopped
    const std::uint32_t sizes[14] = {131072, 65536, 32768, 16384, 8192, 4096, 2048,
                                     1024,   512,   256,   128,   64,   32,   16};
    for (int ch = 0; ch < 16; ++ch) {
        const std::uint32_t code = ch == 2 ? 9 : ch <= 13 ? ch : 0;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(b.Block(4 * ch + k)->Size, sizes[code]) << ch;
        EXPECT_EQ(ChanBufBytes[ch], sizes[code]) << ch;
    }
    EXPECT_EQ(ChanBufBytes[2], 256u);
    EXPECT_EQ(b.DMDBufSize[14], 0); // stored back
    for (int k = 64; k < 68; ++k)
        EXPECT_EQ(b.Block(k)->Size, 2048u);
    EXPECT_EQ(IQBufBytes, 2048u);

    b.IQBufSize = 9;
    b.SetBuffersSize();
    EXPECT_EQ(b.IQBufSize, 0);
    EXPECT_EQ(b.Block(67)->Size, 131072u);
    b.StartMaster(); // the table is accepted
    EXPECT_TRUE(Messages.texts().empty());
}

TEST_F(BlockTable, SetBuffersSizeLeavesDmaStoppedUntilStartMaster) {
    SimBoardControl::SetManualStepping(true);
    TVirelHWClass b(0);
    DefaultSettings(b);
    ASSERT_TRUE(b.InitializeHW_M());
    b.RecFormat[0] = 3;
    b.DMDChannel[0].Enable = 1; // channel 1's output stream runs while DMA does
    b.SetDMDChannel(0);
    EXPECT_EQ(SimBoardControl::StepAll(0), 1u);
    b.SetBuffersSize();
    EXPECT_EQ(SimBoardControl::StepAll(0), 0u);
    b.StartMaster();
    EXPECT_EQ(SimBoardControl::StepAll(0), 1u);
    EXPECT_TRUE(Messages.texts().empty());
}

class OtherGeneration : public BoardRig {
  protected:
    SimConfig Config() override {
        SimConfig c = SimConfig::Defaults();
        c.generation = 2;
        return c;
    }
};

TEST_F(OtherGeneration, EveryBlockHasTheCommonSize) {
    TVirelHWClass b(0);
    ASSERT_EQ(BoardKind, 2);
    b.GetBuffers();
    for (auto& code : b.DMDBufSize)
        code = 9;
    b.IQBufSize = 6;
    DefaultBufBytes = 0;
    b.SetBuffersSize();
    for (int i = 0; i < 68; ++i)
        EXPECT_EQ(b.Block(i)->Size, 131072u) << i;
    EXPECT_EQ(DefaultBufBytes, 131072u);
    EXPECT_EQ(b.DMDBufSize[0], 9); // codes untouched
}

// The readers take a block's size while the main thread may rewrite the table (DMA stopped, a
// late reader still taking its last block). Every size a reader sees is a whole valid size; run
// under ThreadSanitizer this also shows that the sizes are never written with a plain store.
TEST_F(BlockTable, ReadersSeeWholeSizesWhileTheTableIsRewritten) {
    TVirelHWClass b(0);
    ASSERT_EQ(BoardKind, 3);
    b.GetBuffers();
    std::set<std::uint32_t> valid;
    for (int code = 0; code <= 13; ++code)
        valid.insert(131072u >> code);
    std::atomic<bool> done{false};
    std::set<std::uint32_t> seen;
    std::thread reader([&] {
        while (!done.load()) {
            for (int i = 0; i < 68; ++i)
                seen.insert(std::atomic_ref<std::uint32_t>(b.Block(i)->Size).load(std::memory_order_acquire));
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 200; ++round) {
        for (auto& code : b.DMDBufSize)
            code = static_cast<std::uint8_t>(round % 14);
        b.IQBufSize = static_cast<std::uint8_t>(round % 9);
        b.SetBuffersSize();
    }
    done = true;
    reader.join();
    for (std::uint32_t size : seen)
        EXPECT_TRUE(valid.count(size)) << size;
    EXPECT_TRUE(Messages.texts().empty());
}

TEST_F(BlockTable, WithoutATableOnlyTheSizesAreKept) {
    TVirelHWClass b(0);
    b.DMDBufSize[0] = 1;
    b.SetBuffersSize(); // GetBuffers never ran: no table to write into
    EXPECT_EQ(b.Block(0), nullptr);
    EXPECT_EQ(ChanBufBytes[0], 65536u);
}

class Wrapped : public BoardRig {};

TEST_F(Wrapped, AFailedReadGivesZero) {
    TVirelHWClass b(0);
    SimBoardControl::SetReadValue(0x100, 0x12345678u);
    EXPECT_EQ(b.ReadPort(0x100), 0x12345678u);
    SimBoardControl::InjectFault(Fault("_devinp", "чтение не прошло"));
    EXPECT_EQ(b.ReadPort(0x100), 0u);
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"чтение не прошло"});
}

// A box must never be shown while the board lock is held: another thread that needs the board
// (a reader stopping its recording) must get through while the box is open.
class BoardUsingMessages : public platform::MessageService {
  public:
    TVirelHWClass* Board = nullptr;
    std::vector<bool> OtherThreadGotThrough;
    void show(platform::MessageKind, const std::string&) override {
        auto other = std::async(std::launch::async, [this] { Board->ReadPort(0x100); });
        OtherThreadGotThrough.push_back(other.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    }
};

TEST_F(Wrapped, BoxesAreShownWithoutTheBoardLock) {
    TVirelHWClass b(0);
    BoardUsingMessages boxes;
    boxes.Board = &b;
    platform::SetMessageService(&boxes);
    SimBoardControl::InjectFault(Fault("_devoutp", "запись не прошла", 0));
    RemoveFile(std::string(FilterFolder) + "ibsd_4.dat");
    b.SetClockFreq_M(0); // three failed writes (one box) and a missing filter file
    SimBoardControl::ClearFaults();
    platform::SetMessageService(&Messages);
    EXPECT_EQ(boxes.OtherThreadGotThrough, std::vector<bool>(2, true));
}

class Identity : public BoardRig {};

TEST_F(Identity, DeviceParametersAndTexts) {
    TVirelHWClass b(0);
    b.DevPar.LCVer = "old";
    b.GetDevParams();
    const SimConfig c = SimConfig::Defaults();
    EXPECT_EQ(b.DevPar.DeviceNum, 0);
    EXPECT_EQ(b.DevPar.Serial, c.serial);
    EXPECT_EQ(b.DevPar.ModuleVersion, c.moduleVersion);
    EXPECT_EQ(b.DevPar.LCType, c.lcType);
    EXPECT_EQ(b.DevPar.LCSerial, c.lcSerial);
    EXPECT_EQ(b.DevPar.LCVer, c.lcVersion);
    EXPECT_EQ(b.DevPar.InterfaceVer, 3);
    EXPECT_EQ(b.GetHardwareSN(), c.serial);
    EXPECT_EQ(b.HardwareSN.Text(), c.serial);
    EXPECT_EQ(b.GetModuleVerHardware(), c.moduleVersion);
    EXPECT_EQ(b.ModuleNumber.Text(), c.moduleVersion);
    b.GetFPGATemp();
    EXPECT_FLOAT_EQ(b.FPGATemp, c.fpgaTemperature);
    EXPECT_TRUE(Messages.texts().empty());

    SimBoardControl::InjectFault(Fault("GetModuleSerialNumber", "нет ответа"));
    EXPECT_EQ(b.GetHardwareSN(), "");
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"нет ответа"});
    b.GetDevParams(); // no box from the identity query
    EXPECT_EQ(Messages.count(), 1u);
    EXPECT_EQ(b.DevPar.Serial, "");
}

class ConverterTypeZero : public BoardRig {
  protected:
    SimConfig Config() override {
        SimConfig c = SimConfig::Defaults();
        c.lcType = 0;
        c.serial = "ABCDEFGHIJKLMNOP"; // all sixteen bytes
        return c;
    }
};

TEST_F(ConverterTypeZero, NoConverterTextsAndAFullSixteenCharacterSerial) {
    TVirelHWClass b(0);
    b.DevPar.LCVer = "old";
    SimBoardControl::ClearLogs();
    b.GetDevParams();
    EXPECT_EQ(b.DevPar.LCSerial, "N/A");
    EXPECT_EQ(b.DevPar.LCVer, "old");
    EXPECT_EQ(b.DevPar.Serial, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(SimBoardControl::CallCount("GetLConvertorSerialNumber"), 0u);
    EXPECT_EQ(b.GetHardwareSN(), "ABCDEFGHIJKLMNOP");
}

class NoBoard : public BoardRig {};

TEST_F(NoBoard, OnlyTheIdentityQueryAndTheReleaseReachTheDriver) {
    BoardKind = 7;
    SimBoardControl::ClearLogs();
    {
        TVirelHWClass b(255);
        EXPECT_EQ(BoardKind, 0);
        DefaultSettings(b);
        EXPECT_TRUE(b.InitializeHW_M());
        EXPECT_TRUE(b.FPGALoading("DEC", Root + "Firmware/DEC/M/none.BIT"));
        EXPECT_TRUE(b.RAMLoading(Root + "none"));
        b.SetCarrierFreq(1e6);
        EXPECT_EQ(b.GetHardwareSN(), "");
        EXPECT_EQ(b.GetModuleVerHardware(), "");
        b.GetFPGATemp();
        b.GetBuffers();
        b.SetBuffersSize();
        b.StartMaster();
        b.StopMaster();
        b.WritePort(0x90, 1);
        EXPECT_EQ(b.ReadPort(6), 0u);
        for (std::uint8_t ch : {0, 15}) {
            b.SetCarrierFreq_M(ch);
            b.SetClockFreq_M(ch);
            b.LoadFilter_M(ch);
            b.SetKindOFModulation_M(ch);
            b.SetPLL_M(ch);
            b.SetARU2_M(ch);
            b.GetSyncStatus_M(ch);
            b.GetMeasure_M(ch);
            b.ReadARU_M(ch);
            b.SetIQChannel(ch);
            b.SetDMDChannel(ch);
        }
        b.SetCentralFreq_M();
        b.SetARU1_M();
        b.PackMode_M(Root + "none");
        EXPECT_TRUE(CallNames().empty());
        b.GetDevParams();
        EXPECT_EQ(b.DevPar.DeviceNum, 255);
        EXPECT_EQ(b.DevPar.LCSerial, "N/A");
        EXPECT_EQ(b.DevPar.InterfaceVer, 0);
    }
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"GetModuleSerialNumber", "GetModuleVersion",
                                                     "GetLConvertorType", "ReleaseDeviceInstance"}));
    for (const auto& call : SimBoardControl::Calls())
        EXPECT_EQ(call.device, 255) << call.name;
    EXPECT_TRUE(Messages.texts().empty());
    EXPECT_FALSE(Exits.exitCode());
    EXPECT_FALSE(Exits.quitCode());
}

TEST_F(NoBoard, SavedManualGainsAreCarriedIntoTheLiveFields) {
    TVirelHWClass b(255);
    b.MCRRU1 = 0;
    b.ARUParam = {12, 5 * 128};
    for (int ch = 0; ch < ChannelCount; ++ch) {
        b.SARU2.HARU2[ch] = 100u + ch;
        b.SARU2.Manual[ch] = ch % 2;
    }
    EXPECT_TRUE(b.InitializeHW_M());
    // What the settings store writes back at exit is what it read.
    EXPECT_EQ(b.HARU1, 12u);
    EXPECT_EQ(b.SARU1, 640u);
    for (int ch = 0; ch < ChannelCount; ++ch) {
        EXPECT_EQ(b.ARU2ye[ch], 100u + ch) << ch;
        EXPECT_EQ(b.MCRRU2[ch], ch % 2) << ch;
    }
    EXPECT_EQ(b.HARU2, 115u); // the last manual channel, as a bring-up leaves it
}

} // namespace
} // namespace board_test
