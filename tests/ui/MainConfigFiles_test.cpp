// The main window's file items on the simulated board: the dialogs and their remembered names,
// cancel and vanished files, the refusals, the order in which an opened configuration reaches
// the board, and save → change → open giving the board back as it was.
#include "AppWindows.h"
#include "MainGlobals.h"
#include "StartupFixture.h"
#include "board/Defines.h"
#include "board/VirelHWClass.h"
#include "decoder/fmDEC.h"
#include "fmHistogramm.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "fmPUInfo.h"
#include "fmSpectr.h"
#include "platform/ExePath.h"
#include "platform/ScriptedDialogService.h"
#include "platform/Services.h"
#include "widgets/SpinButton.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::ScriptedDialogService;
using virelm::sim::SimBoardControl;

namespace {

constexpr std::uint8_t Dev = 0;
using Kind = ScriptedDialogService::Kind;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything the operator can set that a configuration file keeps for the board, for two
// different setups (0 and 1). Carriers stay within 36 MHz of the centre; channels 1..8 share
// their modulation in setup 0 so that the decoder chain loads.
struct TSetup {
    double central = 0;
    std::uint8_t current = 0;
    std::uint8_t rru1 = 0;
    std::uint32_t haru1 = 0;
    std::uint32_t maxAru2 = 0;
    std::array<std::uint8_t, 16> mod{}, filter{}, fapch{}, clockMon{}, carrMon{}, apch{}, rru2{}, buf{};
    std::array<double, 16> carrier{}, clock{};
    std::array<std::uint32_t, 16> aru2{};
    std::array<TRegARU2, 16> mode{};
};

TSetup MakeSetup(int k) {
    TSetup s;
    s.central = k == 0 ? 1200000 : 1500000;
    s.current = k == 0 ? 5 : 9;
    s.rru1 = k == 0 ? 1 : 0;
    s.haru1 = k == 0 ? 37 : 5;
    s.maxAru2 = k == 0 ? 4032 : 3000;
    for (int ch = 0; ch < 16; ++ch) {
        s.mod[ch] = k == 0 ? (ch < 8 ? 1 : ch % 6) : (ch + 2) % 6;
        s.filter[ch] = static_cast<std::uint8_t>((ch + 3 * k) % 10);
        s.fapch[ch] = static_cast<std::uint8_t>((ch + k) % 4);
        s.clockMon[ch] = static_cast<std::uint8_t>((ch + k) % 2);
        s.carrMon[ch] = static_cast<std::uint8_t>((ch / 2 + k) % 2);
        s.apch[ch] = static_cast<std::uint8_t>((ch / 4 + k) % 2);
        s.rru2[ch] = k == 0 ? ch % 2 : 0;
        s.buf[ch] = k == 0 ? static_cast<std::uint8_t>((ch + 1) % 14) : 0;
        s.carrier[ch] = s.central + (k == 0 ? (ch - 8) * 2000.0 : (ch - 7) * 1500.5);
        s.clock[ch] = k == 0 ? 500 + 10 * ch : 1000 + 7.5 * ch;
        s.aru2[ch] = k == 0 ? 100 + 20 * ch : 900 - 10 * ch;
        s.mode[ch].Kind = static_cast<std::uint8_t>((ch + k) % 5);
        s.mode[ch].T_hi = static_cast<std::uint8_t>((ch + k) % 6);
        s.mode[ch].T_lo = static_cast<std::uint8_t>((ch + 2 + k) % 6);
        s.mode[ch].ARUCoef = (14 + (ch + k) % 13) / 20.0; // 0.7 .. 1.3
    }
    return s;
}

// What the board holds: the demodulator registers as last written, the filters, the converter
// tuning and the block sizes.
struct TBoardState {
    std::map<std::uint32_t, std::uint32_t> regs;
    std::array<std::array<std::uint16_t, 32>, 16> filters{};
    double converterHz = 0;
    std::array<std::uint32_t, 16> blockBytes{};
    bool operator==(const TBoardState& o) const {
        return regs == o.regs && filters == o.filters && converterHz == o.converterHz &&
               blockBytes == o.blockBytes;
    }
};

void PrintTo(const TBoardState& s, std::ostream* os) {
    *os << "converter " << s.converterHz << " Hz;";
    for (const auto& [reg, value] : s.regs)
        *os << " " << std::hex << reg << "=" << value << std::dec;
    *os << "; blocks";
    for (std::uint32_t b : s.blockBytes)
        *os << " " << b;
}

TBoardState BoardState() {
    TBoardState s;
    s.regs[0x080] = SimBoardControl::WrittenRegister(Dev, 0x080);
    s.regs[0x160] = SimBoardControl::WrittenRegister(Dev, 0x160);
    for (std::uint32_t ch = 0; ch < 16; ++ch) {
        for (std::uint32_t base : {0x090u, 0x0B0u, 0x0C0u, 0x0F0u, 0x110u, 0x120u, 0x130u})
            s.regs[base + ch] = SimBoardControl::WrittenRegister(Dev, base + ch);
        s.filters[ch] = SimBoardControl::Filter(Dev, ch);
        s.blockBytes[ch] = ChanBufBytes[ch];
    }
    s.converterHz = SimBoardControl::Firmware(Dev).converterHz;
    return s;
}

// One step of the board's history as the order test reads it: a setter's register group with
// its channel, or a driver call.
std::vector<std::string> History() {
    std::vector<std::string> out;
    // Consecutive writes of one group are one step; driver calls and IQ words each count.
    auto add = [&out](const std::string& e, bool single = false) {
        if (single || out.empty() || out.back() != e)
            out.push_back(e);
    };
    for (const auto& call : SimBoardControl::Calls()) {
        if (call.name == "SetCarrierMulti" || call.name.rfind("Master", 0) == 0) {
            add(call.name, true);
            continue;
        }
        if (call.name != "_devoutp")
            continue;
        // "$IDX $VALUE"
        const auto index = static_cast<std::uint32_t>(std::stoul(call.arguments.substr(1), nullptr, 16));
        const std::uint32_t ch = index & 0xF;
        const std::uint32_t base = index & ~0xFu;
        if (index == 0x080)
            add("ARU1");
        else if (index == 0x160)
            add("IQ", true);
        else if (base == 0x170 || index == 0x081)
            add("OUT"); // output control with its pack table
        else if (index >= 512)
            add("DEC");
        else if (base == 0x130 || base == 0x110 || base == 0x120)
            add("MOD" + std::to_string(ch)); // mode word, thresholds, second gain control
        else if (base == 0x090)
            add("CARR" + std::to_string(ch));
        else if (base == 0x0B0 || base == 0x0C0 || base == 0x0D0 || base == 0x0F0)
            add("CLOCK" + std::to_string(ch)); // range, clock word, decimation, filter
        else
            add("REG" + std::to_string(index));
    }
    return out;
}

class TConfigFiles : public TStartup {
  protected:
    void SetUp() override {
        TStartup::SetUp();
        OldDialogs = platform::SetDialogService(&Dialogs);
        UserConfig = Folder / "Userconfig";
        fs::create_directory(UserConfig);
    }
    void TearDown() override {
        if (fmPUInfo != nullptr && fmPUInfo->SearchChannel())
            fmPUInfo->bApplyClick();
        if (fmMain != nullptr && fmMain->RecStarted)
            fmMain->bMRecStopClick();
        DestroyWindows();
        platform::SetDialogService(OldDialogs);
        TStartup::TearDown();
    }

    // The simulated board without the decoder chain loaded at start, nothing polling.
    void Begin() {
        std::ofstream(Folder / "Config.ini", std::ios::binary) << "[Demodulator]\r\nLoadDecOnStart=0\r\n";
        Start(Dev);
        ASSERT_NE(BoardObj, nullptr);
        ASSERT_FALSE(Exits.exitCode());
        StopPolling();
        fmMain->SyncTimer3->SetEnabled(false);
        fmMain->SyncTimer4->SetEnabled(false);
        SimBoardControl::SetManualStepping(true);
        Messages.Texts.clear();
        SimBoardControl::ClearLogs();
    }

    // The item chosen with the dialog answering `answer` (nullopt: cancel).
    void Choose(QAction* item, std::optional<std::string> answer) {
        Dialogs.clear();
        Dialogs.queueAnswer(std::move(answer));
        item->trigger();
    }

    std::string Cfg(const std::string& name) const { return (UserConfig / name).string(); }

    // Puts a setup into the board object and sends it with the board's own setters, as the
    // operator's actions on the pages would; the pages then show it.
    static void Apply(const TSetup& s) {
        TVirelHWClass& b = *BoardObj;
        b.DemMode = 0;
        b.CentralFreq = s.central;
        b.CurrentChannel = s.current;
        b.MCRRU1 = s.rru1;
        b.HARU1 = s.haru1;
        b.MaxARU2 = s.maxAru2;
        for (int ch = 0; ch < 16; ++ch) {
            b.MCModKind[ch] = s.mod[ch];
            b.MCFilter[ch] = s.filter[ch];
            b.MCFapch[ch] = s.fapch[ch];
            b.MCClockFreqMon[ch] = s.clockMon[ch];
            b.MCCarrMon[ch] = s.carrMon[ch];
            b.MCAPCH[ch] = s.apch[ch];
            b.MCRRU2[ch] = s.rru2[ch];
            b.ARU2ye[ch] = s.aru2[ch];
            b.DMDBufSize[ch] = s.buf[ch];
            b.MCCarrFreq[ch] = s.carrier[ch];
            b.MCClockFreq[ch] = s.clock[ch];
            b.RegARU2Arr[ch] = s.mode[ch];
        }
        b.SetARU1_M();
        b.SetCentralFreq_M();
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            b.HARU2 = b.ARU2ye[ch];
            // The mode word's threshold follows the modulation being sent.
            b.GetTshold_M(ch);
            b.SetKindOFModulation_M(ch);
            b.SetCarrierFreq_M(ch);
            b.SetClockFreq_M(ch);
        }
        b.SetBuffersSize();
        b.StartMaster();
        b.SetIQChannel(s.current);
        {
            const QSignalBlocker blocker(fmMain->chbRru1);
            fmMain->chbRru1->setChecked(s.rru1 == 1);
        }
        fmMain->sbRRU1->setVisible(s.rru1 == 1);
        fmMain->UpdateNotebooks();
        fmMain->UpdateMChannel();
    }

    // The board object's fields and the boxes that show them hold the setup.
    static void ExpectFields(const TSetup& s) {
        const TVirelHWClass& b = *BoardObj;
        EXPECT_EQ(b.CentralFreq, s.central);
        EXPECT_EQ(b.CurrentChannel, s.current);
        EXPECT_EQ(b.MCRRU1, s.rru1);
        EXPECT_EQ(b.HARU1, s.haru1);
        EXPECT_EQ(b.MaxARU2, s.maxAru2);
        for (int ch = 0; ch < 16; ++ch) {
            SCOPED_TRACE(ch);
            EXPECT_EQ(b.MCModKind[ch], s.mod[ch]);
            EXPECT_EQ(b.MCFilter[ch], s.filter[ch]);
            EXPECT_EQ(b.MCFapch[ch], s.fapch[ch]);
            EXPECT_EQ(b.MCClockFreqMon[ch], s.clockMon[ch]);
            EXPECT_EQ(b.MCCarrMon[ch], s.carrMon[ch]);
            EXPECT_EQ(b.MCAPCH[ch], s.apch[ch]);
            EXPECT_EQ(b.MCRRU2[ch], s.rru2[ch]);
            EXPECT_EQ(b.ARU2ye[ch], s.aru2[ch]);
            EXPECT_EQ(b.DMDBufSize[ch], s.buf[ch]);
            EXPECT_EQ(b.MCCarrFreq[ch], s.carrier[ch]);
            EXPECT_EQ(b.MCClockFreq[ch], s.clock[ch]);
            EXPECT_EQ(b.RegARU2Arr[ch].Kind, s.mode[ch].Kind);
            EXPECT_EQ(b.RegARU2Arr[ch].T_hi, s.mode[ch].T_hi);
            EXPECT_EQ(b.RegARU2Arr[ch].T_lo, s.mode[ch].T_lo);
            EXPECT_EQ(b.RegARU2Arr[ch].ARUCoef, s.mode[ch].ARUCoef);
        }
        EXPECT_EQ(fmMain->chbRru1->isChecked(), s.rru1 == 1);
        EXPECT_EQ(fmMain->sbRRU1->isVisibleTo(fmMain), s.rru1 == 1);
        EXPECT_EQ(fmMain->chbRru2->isChecked(), s.rru2[s.current] == 1);
        EXPECT_EQ(fmMain->lbNumChannel->currentRow(), s.current);
        EXPECT_EQ(fmMain->edCFreq->text(), QString::number(s.central / 1000));
        EXPECT_EQ(fmMain->ComboBox1->currentIndex(), s.buf[0]);
    }

    // The decoder page's texts and ticks.
    static std::vector<QString> DecoderPage() {
        std::vector<QString> page;
        for (int r = 0; r < fmMain->sgMDecInfo->rowCount(); ++r)
            page.push_back(fmMain->sgMDecInfo->item(r, 0)->text());
        for (int r = 0; r < fmMain->clbMDec->count(); ++r)
            page.push_back(fmMain->clbMDec->item(r)->checkState() == Qt::Checked ? "x" : "-");
        return page;
    }

    ScriptedDialogService Dialogs;
    platform::DialogService* OldDialogs = nullptr;
    fs::path UserConfig;
};

// ---- Dialogs ----------------------------------------------------------------------------------

// Both open items share one dialog and both save items the other: each offers the last name
// chosen in it (not the other's), starts in "Userconfig" every time and keeps its filter text.
TEST_F(TConfigFiles, DialogsStartInUserconfigAndOfferTheirLastName) {
    Begin();
    const std::string start = platform::ExePath() + "Userconfig";
    ASSERT_EQ(start, (Folder / "Userconfig").string());
    struct Use {
        QAction* item;
        std::optional<std::string> answer;
        Kind kind;
        const char* offered;
    };
    const Use uses[] = {
        {fmMain->mSaveConf, Cfg("one.cfg"), Kind::SaveFile, ""},
        {fmMain->mSaveDec, std::nullopt, Kind::SaveFile, "one.cfg"},
        {fmMain->mOpenDec, std::nullopt, Kind::OpenFile, ""},
        {fmMain->mOpenConf, Cfg("one.cfg"), Kind::OpenFile, ""},
        {fmMain->mSaveDec, Cfg("dec.cfg"), Kind::SaveFile, "one.cfg"},
        {fmMain->mOpenDec, std::nullopt, Kind::OpenFile, "one.cfg"},
        {fmMain->mSaveConf, std::nullopt, Kind::SaveFile, "dec.cfg"},
        {fmMain->mOpenConf, std::nullopt, Kind::OpenFile, "one.cfg"},
    };
    int step = 0;
    for (const Use& use : uses) {
        SCOPED_TRACE(std::to_string(step++) + " " + use.item->objectName().toStdString());
        Choose(use.item, use.answer);
        const auto requests = Dialogs.requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto& o = requests[0].options;
        EXPECT_EQ(requests[0].kind, use.kind);
        EXPECT_EQ(o.startFolder, start);
        EXPECT_EQ(o.fileName, use.offered);
        EXPECT_EQ(o.filter, use.kind == Kind::OpenFile ? "Configuration|*.cfg" : "Cofiguration|*.cfg");
        EXPECT_EQ(o.defaultSuffix, "cfg");
    }
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

// ---- Cancel and vanished files ------------------------------------------------------------------

TEST_F(TConfigFiles, CancelWritesAndLoadsNothing) {
    Begin();
    Choose(fmMain->mSaveConf, Cfg("kept.cfg"));
    const std::string saved = ReadAll(UserConfig / "kept.cfg");
    ASSERT_NE(saved.find("[Demodulator]"), std::string::npos);
    Apply(MakeSetup(1));
    const TBoardState board = BoardState();
    SimBoardControl::ClearLogs();

    // Cancelled saves: the earlier file keeps its text, no other file appears.
    Choose(fmMain->mSaveConf, std::nullopt);
    Choose(fmMain->mSaveDec, std::nullopt);
    EXPECT_EQ(ReadAll(UserConfig / "kept.cfg"), saved);
    EXPECT_EQ(std::distance(fs::directory_iterator(UserConfig), fs::directory_iterator()), 1);

    // A cancelled open sends nothing and changes no field.
    Choose(fmMain->mOpenConf, std::nullopt);
    ExpectFields(MakeSetup(1));

    // A cancelled decoder open loads nothing but refreshes the decoder page.
    const std::vector<QString> before = DecoderPage();
    fmDEC->DEC.DECON_OFF = !fmDEC->DEC.DECON_OFF;
    fmDEC->DEC.DECKind = static_cast<std::uint8_t>((fmDEC->DEC.DECKind + 1) % 9);
    ASSERT_EQ(DecoderPage(), before);
    Choose(fmMain->mOpenDec, std::nullopt);
    const std::vector<QString> after = DecoderPage();
    EXPECT_NE(after, before);
    fmMain->UpdateDecoder();
    EXPECT_EQ(DecoderPage(), after);

    EXPECT_TRUE(SimBoardControl::Writes().empty());
    EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 0u);
    EXPECT_EQ(BoardState(), board);
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

// A file gone between the dialog and the load is ignored without a message.
TEST_F(TConfigFiles, VanishedFileIsIgnoredSilently) {
    Begin();
    Apply(MakeSetup(1));
    SimBoardControl::ClearLogs();
    for (QAction* item : {fmMain->mOpenConf, fmMain->mOpenDec}) {
        SCOPED_TRACE(item->objectName().toStdString());
        Choose(item, Cfg("gone.cfg"));
        EXPECT_EQ(Dialogs.requests().size(), 1u);
    }
    ExpectFields(MakeSetup(1));
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    EXPECT_EQ(SimBoardControl::CallCount("MasterStop"), 0u);
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

// ---- Refusals ---------------------------------------------------------------------------------

// A file of another kind is refused instead of loading every value as its default.
TEST_F(TConfigFiles, AFileOfAnotherKindIsRefused) {
    Begin();
    Apply(MakeSetup(1));
    std::ofstream(UserConfig / "options.cfg", std::ios::binary) << "[Options]\r\nDemMode=2\r\n";
    std::ofstream(UserConfig / "demod.cfg", std::ios::binary) << "[Demodulator]\r\nCentralFreq=1000000\r\n";
    fmDEC->DEC.DECKind = 3;
    SimBoardControl::ClearLogs();

    Choose(fmMain->mOpenConf, Cfg("options.cfg"));
    Choose(fmMain->mOpenDec, Cfg("demod.cfg"));
    EXPECT_EQ(Messages.Texts,
              (std::vector<std::string>{"Файл \"options.cfg\" не является файлом конфигурации!",
                                        "Файл \"demod.cfg\" не является файлом конфигурации декодера!"}));
    ExpectFields(MakeSetup(1));
    EXPECT_EQ(BoardObj->DemMode, 0);
    EXPECT_EQ(fmDEC->DEC.DECKind, 3);
    EXPECT_TRUE(SimBoardControl::Writes().empty());
}

// A file from elsewhere with values its fields cannot hold: each such value is read as its key's
// default before anything reaches the board (channel numbers, table indices, block sizes).
TEST_F(TConfigFiles, OutOfRangeValuesReachTheBoardAsDefaults) {
    Begin();
    Apply(MakeSetup(1));
    std::ofstream(UserConfig / "foreign.cfg", std::ios::binary)
        << "[Demodulator]\r\nCurrentChannel=40\r\nCentralFreq=99999999\r\nGC1Manual=7\r\n"
           "MCModKind3=9\r\nMCFilter3=77\r\nDMDBufSize[i]3=200\r\nMCCarrFreq3=-5\r\nMCClockFreq3=5000\r\n"
           "RegARU2Arr.Kind3=9\r\nGC2CH3Manual=3\r\n[Options]\r\nDemMode=7\r\nMaxARU2=99999\r\n";
    Choose(fmMain->mOpenConf, Cfg("foreign.cfg"));
    const TVirelHWClass& b = *BoardObj;
    EXPECT_EQ(b.CurrentChannel, 0);
    EXPECT_EQ(b.CentralFreq, 1000000);
    EXPECT_EQ(b.MCRRU1, 0);
    EXPECT_EQ(b.DemMode, 0);
    EXPECT_EQ(b.MaxARU2, 4032u);
    EXPECT_EQ(b.MCModKind[3], 0);
    EXPECT_EQ(b.MCFilter[3], 0);
    EXPECT_EQ(b.DMDBufSize[3], 0);
    EXPECT_EQ(b.MCCarrFreq[3], 70000);
    EXPECT_EQ(b.MCClockFreq[3], 1000);
    EXPECT_EQ(b.RegARU2Arr[3].Kind, 1);
    EXPECT_EQ(b.MCRRU2[3], 0);
    // Sent: full blocks for the channel, the IQ capture on channel 1, the converter at 1000 MHz.
    EXPECT_EQ(ChanBufBytes[3], 131072u);
    EXPECT_EQ((SimBoardControl::WrittenRegister(Dev, 0x160) >> 16) & 0xF, 0u);
    EXPECT_EQ(SimBoardControl::Firmware(Dev).converterHz, 1e9);
    EXPECT_EQ(fmMain->lbNumChannel->currentRow(), 0);
}

struct RefusalCase {
    const char* name;
    std::function<void()> begin; // starts what blocks a load
    const char* reason;          // the message's tail
    bool saveAllowed;            // "Сохранить конфигурацию" still writes
    const char* saveRefusal;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Refusals : public TConfigFiles, public ::testing::WithParamInterface<RefusalCase> {};

// Neither open item opens its dialog or changes anything while a recording, a code search or
// a display window runs; the decoder file is always saved, the whole configuration except
// while the search or the spectrum holds temporary channel settings.
TEST_P(Refusals, OpeningIsRefusedWhileTheChannelsAreInUse) {
    const RefusalCase& c = GetParam();
    Begin();
    Choose(fmMain->mSaveConf, Cfg("full.cfg"));
    BoardObj->CentralFreq = 1500000; // not what the file holds
    fmDEC->DEC.DECKind = 5;
    fmOptions->SavePath = (Folder / "Data" / "").string();
    c.begin();
    Messages.Texts.clear();

    for (QAction* item : {fmMain->mOpenConf, fmMain->mOpenDec}) {
        SCOPED_TRACE(item->objectName().toStdString());
        // Also when the item was left enabled.
        item->setEnabled(true);
        Messages.Texts.clear();
        Choose(item, Cfg("full.cfg"));
        EXPECT_TRUE(Dialogs.requests().empty());
        const std::string what = item == fmMain->mOpenConf ? "конфигурации" : "конфигурации декодера";
        EXPECT_EQ(Messages.Texts, (std::vector<std::string>{"Загрузка " + what + c.reason}));
    }
    EXPECT_EQ(BoardObj->CentralFreq, 1500000);
    EXPECT_EQ(fmDEC->DEC.DECKind, 5);

    Messages.Texts.clear();
    Choose(fmMain->mSaveDec, Cfg("dec.cfg"));
    EXPECT_TRUE(fs::exists(UserConfig / "dec.cfg"));
    Choose(fmMain->mSaveConf, Cfg("again.cfg"));
    EXPECT_EQ(fs::exists(UserConfig / "again.cfg"), c.saveAllowed);
    if (c.saveAllowed) {
        EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    } else {
        EXPECT_EQ(Messages.Texts, (std::vector<std::string>{c.saveRefusal}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, Refusals,
    ::testing::Values(
        RefusalCase{"Recording",
                    [] {
                        fmMain->clbMRec->setCurrentRow(0);
                        fmMain->cbMRecSource->setCurrentIndex(3);
                        fmMain->cbMRecSourceChange();
                        fmMain->clbMRec->item(0)->setCheckState(Qt::Checked);
                        fmMain->edMRecFileName->setText("rec*");
                        fmMain->bMRecStartClick();
                        ASSERT_TRUE(fmMain->RecStarted);
                    },
                    " во время записи невозможна! Остановите запись.", true, ""},
        RefusalCase{"CodeSearch", [] { fmPUInfo->BeginSearch(2, 4); },
                    " во время поиска ПУ кодов невозможна! Закройте окно поиска.", false,
                    "Сохранение конфигурации во время поиска ПУ кодов невозможно! Закройте окно поиска."},
        RefusalCase{"Histogram",
                    [] {
                        fmMain->mHistogramm->trigger();
                        ASSERT_TRUE(fmHistogramm->Visible());
                    },
                    " при открытом окне просмотра невозможна! Закройте окно просмотра.", true, ""},
        RefusalCase{
            "Spectrum",
            [] {
                fmMain->mSpectr->trigger();
                ASSERT_TRUE(fmSpectr->Visible());
            },
            " при открытом окне просмотра невозможна! Закройте окно просмотра.", false,
            "Сохранение конфигурации при открытом окне спектра или панорамы невозможно! Закройте окно "
            "просмотра."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// ---- What an open sends -------------------------------------------------------------------------

// After the refreshes: the first gain control, the converter, then per channel in order the
// modulation (with its second gain control), the carrier and the clock; the block sizes with DMA
// restarted, the IQ channel, and last the decoder chain as "Применить" loads it.
TEST_F(TConfigFiles, AnOpenSendsEveryChannelInOrderThenLoadsTheDecoder) {
    Begin();
    Apply(MakeSetup(0));
    Choose(fmMain->mSaveConf, Cfg("order.cfg"));
    Apply(MakeSetup(1));
    SimBoardControl::ClearLogs();
    Messages.Texts.clear();

    Choose(fmMain->mOpenConf, Cfg("order.cfg"));
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    std::vector<std::string> history = History();
    // The page refresh first sends the current channel's second gain control, as always.
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front(), "MOD5");
    const auto aru1 = std::find(history.begin(), history.end(), "ARU1");
    ASSERT_NE(aru1, history.end());
    std::vector<std::string> expected = {"ARU1", "SetCarrierMulti"};
    for (int ch = 0; ch < 16; ++ch)
        for (const char* setter : {"MOD", "CARR", "CLOCK"})
            expected.push_back(setter + std::to_string(ch));
    for (const char* step : {"MasterStop", "MasterLoad", "MasterStart", "IQ"})
        expected.push_back(step);
    const std::vector<std::string> sent(aru1, aru1 + std::min<long>(expected.size(), history.end() - aru1));
    EXPECT_EQ(sent, expected);

    // "Применить": streams off, DMA stopped, the chain loaded, streams back, DMA restarted last.
    const std::vector<std::string> apply(aru1 + static_cast<long>(sent.size()), history.end());
    const std::vector<std::string> head = {"IQ", "OUT", "MasterStop"};
    ASSERT_GE(apply.size(), 4u) << testing::PrintToString(apply);
    EXPECT_EQ(std::vector<std::string>(apply.begin(), apply.begin() + 3), head);
    EXPECT_NE(std::find(apply.begin(), apply.end(), "DEC"), apply.end());
    EXPECT_EQ(apply.back(), "MasterStart");
    EXPECT_TRUE(fmMain->SyncTimer4->Enabled());
}

// The converter is tuned to the file's central frequency in every input mode, as the start-up
// and a change of the input mode tune it; the carriers are reckoned from it again.
TEST_F(TConfigFiles, TheConverterFollowsTheFileInEveryInputMode) {
    Begin();
    // kHz: "L-конвертор" away from its default centre, then the centres of "ПЧ-140" and "ПЧ-70".
    const double centre[3] = {1340000, 140000, 70000};
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        emit fmOptions->cbDemMode->activated(mode);
        BoardObj->CentralFreq = centre[mode];
        BoardObj->SetCentralFreq_M();
        for (std::uint8_t ch = 0; ch < 16; ++ch)
            BoardObj->SetCarrierFreq_M(ch);
        BoardObj->SetIQChannel(BoardObj->CurrentChannel);
        ASSERT_EQ(SimBoardControl::Firmware(Dev).converterHz, centre[mode] * 1e3);
        Choose(fmMain->mSaveConf, Cfg("mode.cfg"));
        const TBoardState saved = BoardState();

        emit fmOptions->cbDemMode->activated((mode + 1) % 3);
        ASSERT_NE(SimBoardControl::Firmware(Dev).converterHz, saved.converterHz);
        SimBoardControl::ClearLogs();
        Messages.Texts.clear();
        Choose(fmMain->mOpenConf, Cfg("mode.cfg"));
        EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
        EXPECT_EQ(BoardObj->DemMode, mode);
        EXPECT_EQ(BoardObj->CentralFreq, centre[mode]);
        EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 1u);
        EXPECT_EQ(BoardState(), saved);
        EXPECT_EQ(fmMain->edCFreq->isEnabled(), mode == 0);
        EXPECT_EQ(fmMain->edCFreq->text(), QString::number(centre[mode] / 1000));
    }
}

// An options window left open while a configuration is opened shows the file's paths, and its
// closing keeps them (it takes the viewer paths from its fields when it closes).
TEST_F(TConfigFiles, AnOpenOptionsWindowShowsTheLoadedPaths) {
    Begin();
    fmOptions->SignalPath = "/opt/viewers/signal-a";
    fmOptions->BitFlowPath = "/opt/viewers/bits-a";
    Choose(fmMain->mSaveConf, Cfg("paths.cfg"));
    fmOptions->SignalPath = "/opt/viewers/signal-b";
    fmOptions->BitFlowPath = "/opt/viewers/bits-b";
    fmOptions->show();
    ASSERT_EQ(fmOptions->edPath->text(), "/opt/viewers/signal-b");

    Choose(fmMain->mOpenConf, Cfg("paths.cfg"));
    EXPECT_EQ(fmOptions->edPath->text(), "/opt/viewers/signal-a");
    EXPECT_EQ(fmOptions->edPath2->text(), "/opt/viewers/bits-a");
    fmOptions->BitBtn1->click();
    EXPECT_FALSE(fmOptions->isVisible());
    EXPECT_EQ(fmOptions->SignalPath, "/opt/viewers/signal-a");
    EXPECT_EQ(fmOptions->BitFlowPath, "/opt/viewers/bits-a");
}

// ---- Round trips ----------------------------------------------------------------------------------

// Save, change everything, open the saved file: the board and the pages are back as they were.
// Setup 1 gives channels 1..8 different modulations: the decoder chain refuses to load, and the
// channels, block sizes and IQ channel are back all the same.
TEST_F(TConfigFiles, SaveChangeOpenGivesTheBoardBack) {
    Begin();
    for (int saved : {0, 1}) {
        SCOPED_TRACE(saved);
        const TSetup first = MakeSetup(saved), second = MakeSetup(1 - saved);
        const std::string file = "mine" + std::to_string(saved) + ".cfg";
        Apply(first);
        ExpectFields(first);
        const TBoardState before = BoardState();
        Messages.Texts.clear();
        Choose(fmMain->mSaveConf, Cfg(file));
        ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);

        Apply(second);
        const TBoardState changed = BoardState();
        EXPECT_NE(changed.converterHz, before.converterHz);
        EXPECT_NE(changed.blockBytes, before.blockBytes);
        EXPECT_NE(changed.filters, before.filters);
        // Every carrier, mode word and second gain control differs (the clock path may coincide).
        for (const auto& [reg, value] : before.regs) {
            const std::uint32_t base = reg & ~0xFu;
            if (base == 0x090 || base == 0x110 || base == 0x120 || base == 0x130 || reg == 0x080 ||
                reg == 0x160) {
                EXPECT_NE(changed.regs.at(reg), value) << std::hex << reg;
            }
        }

        Choose(fmMain->mOpenConf, Cfg(file));
        if (saved == 0) {
            EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
        } else {
            EXPECT_EQ(Messages.Texts, (std::vector<std::string>{
                                          "Для правильной работы декодера необходима установка одного и того "
                                          "же вида модуляции с 1 по 8 канал!"}));
        }
        ExpectFields(first);
        EXPECT_EQ(BoardState(), before);
        // The manual levels are the live ones again: saving now writes the same file.
        Choose(fmMain->mSaveConf, Cfg("again.cfg"));
        EXPECT_EQ(ReadAll(UserConfig / "again.cfg"), ReadAll(UserConfig / file));
    }
}

// A configuration that an editor saved as "Unicode" (UTF-16 with a byte-order mark, CR LF) opens
// with its values, and a save over it keeps it UTF-16.
TEST_F(TConfigFiles, AUtf16ConfigurationOpensAndStaysUtf16) {
    Begin();
    const TSetup first = MakeSetup(0), second = MakeSetup(1);
    Apply(first);
    const TBoardState before = BoardState();
    Choose(fmMain->mSaveConf, Cfg("plain.cfg"));
    const QString text = QString::fromUtf8(QByteArray::fromStdString(ReadAll(UserConfig / "plain.cfg")));
    ASSERT_TRUE(text.contains("[Demodulator]"));
    std::string utf16 = "\xFF\xFE";
    for (const QChar c : text) {
        utf16 += static_cast<char>(c.unicode() & 0xFF);
        utf16 += static_cast<char>(c.unicode() >> 8);
    }
    std::ofstream(UserConfig / "unicode.cfg", std::ios::binary) << utf16;

    Apply(second);
    Messages.Texts.clear();
    Choose(fmMain->mOpenConf, Cfg("unicode.cfg"));
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    ExpectFields(first);
    EXPECT_EQ(BoardState(), before);

    Apply(second);
    Choose(fmMain->mSaveConf, Cfg("unicode.cfg"));
    const std::string saved = ReadAll(UserConfig / "unicode.cfg");
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(saved.size() % 2, 0u);
    EXPECT_NE(saved, utf16);
    Choose(fmMain->mOpenConf, Cfg("unicode.cfg"));
    ExpectFields(second);
}

// The decoder file holds the chain only: opening it loads the chain and runs "Применить", and
// leaves the demodulator alone.
TEST_F(TConfigFiles, DecoderFileRoundTripLoadsTheChain) {
    Begin();
    Apply(MakeSetup(0));
    fmDEC->DEC.DECKind = 3;
    fmDEC->DEC.DECON_OFF = true;
    fmMain->UpdateDecoder();
    const std::vector<QString> page = DecoderPage();
    Choose(fmMain->mSaveDec, Cfg("chain.cfg"));
    const std::string text = ReadAll(UserConfig / "chain.cfg");
    EXPECT_NE(text.find("[Decoder]"), std::string::npos);
    EXPECT_EQ(text.find("[Demodulator]"), std::string::npos);

    fmDEC->DEC.DECKind = 6;
    fmDEC->DEC.DECON_OFF = false;
    fmMain->UpdateDecoder();
    BoardObj->CentralFreq = 1500000;
    SimBoardControl::ClearLogs();
    Choose(fmMain->mOpenDec, Cfg("chain.cfg"));
    EXPECT_EQ(fmDEC->DEC.DECKind, 3);
    EXPECT_TRUE(fmDEC->DEC.DECON_OFF);
    EXPECT_EQ(DecoderPage(), page);
    EXPECT_EQ(BoardObj->CentralFreq, 1500000);
    EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 0u);
    const std::vector<std::string> history = History();
    EXPECT_NE(std::find(history.begin(), history.end(), "DEC"), history.end());
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back(), "MasterStart");
}

// A file that cannot be written is reported once by the store; the program goes on.
TEST_F(TConfigFiles, AWriteFailureIsReported) {
    Begin();
    fs::create_directory(UserConfig / "busy.cfg");
    Choose(fmMain->mSaveConf, Cfg("busy.cfg"));
    Choose(fmMain->mSaveDec, Cfg("busy.cfg"));
    // Russian first, naming the file, then the system's reason.
    const std::string shown =
        "Не удалось сохранить настройки в файл " + Cfg("busy.cfg") + ": " + std::strerror(EISDIR);
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{shown, shown}));
    EXPECT_TRUE(fs::is_directory(UserConfig / "busy.cfg"));
    EXPECT_TRUE(fmMain->isVisible());
}

// ---- The program ending inside a file item ------------------------------------------------------

// A dialog whose message loop sees the main window closed (the program ending) before it answers.
class TClosingDialogs : public platform::DialogService {
  public:
    explicit TClosingDialogs(std::string answer) : Answer(std::move(answer)) {}
    std::optional<std::string> openFile(const platform::FileDialogOptions&) override {
        return CloseThenAnswer();
    }
    std::optional<std::string> saveFile(const platform::FileDialogOptions&) override {
        return CloseThenAnswer();
    }
    std::optional<std::string> browseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }

  private:
    std::optional<std::string> CloseThenAnswer() {
        fmMain->close();
        return Answer;
    }
    std::string Answer;
};

struct EndingCase {
    const char* name;
    QAction* TfmMain::*item;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class EndInDialog : public TConfigFiles, public ::testing::WithParamInterface<EndingCase> {};

// The chosen file is neither loaded nor written once the store and the board object are gone.
TEST_P(EndInDialog, NothingIsLoadedOrWrittenAfterTheProgramEnded) {
    Begin();
    Choose(fmMain->mSaveConf, Cfg("full.cfg"));
    const std::string saved = ReadAll(UserConfig / "full.cfg");
    TClosingDialogs closing(Cfg("full.cfg"));
    platform::SetDialogService(&closing);
    (fmMain->*GetParam().item)->trigger();
    platform::SetDialogService(&Dialogs);
    EXPECT_EQ(BoardObj, nullptr);
    EXPECT_FALSE(SimBoardControl::IsOpen(Dev));
    EXPECT_EQ(ReadAll(UserConfig / "full.cfg"), saved);
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

INSTANTIATE_TEST_SUITE_P(Items, EndInDialog,
                         ::testing::Values(EndingCase{"OpenConf", &TfmMain::mOpenConf},
                                           EndingCase{"SaveConf", &TfmMain::mSaveConf},
                                           EndingCase{"OpenDec", &TfmMain::mOpenDec},
                                           EndingCase{"SaveDec", &TfmMain::mSaveDec}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) {
                             return std::string(info.param.name);
                         });

// An error box while an opened file is sent, in which the program ends: nothing more is sent to
// the channels after it.
TEST_F(TConfigFiles, TheProgramEndingAtABoxDuringAnOpenStopsTheSending) {
    Begin();
    Choose(fmMain->mSaveConf, Cfg("full.cfg"));
    virelm::sim::FaultSpec fault;
    fault.call = "SetCarrierMulti";
    fault.text = "Ошибка перестройки конвертора";
    fault.times = 1;
    SimBoardControl::InjectFault(fault);
    SimBoardControl::ClearLogs();
    std::size_t callsAtBox = 0;
    Messages.Probe = [&](const std::string&) {
        callsAtBox = SimBoardControl::Calls().size();
        fmMain->close();
    };
    Choose(fmMain->mOpenConf, Cfg("full.cfg"));
    Messages.Probe = nullptr;
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{fault.text});
    EXPECT_EQ(BoardObj, nullptr);
    const std::vector<virelm::sim::CallRecord> calls = SimBoardControl::Calls();
    ASSERT_GT(callsAtBox, 0u);
    for (std::size_t i = callsAtBox; i < calls.size(); ++i) {
        if (calls[i].name != "_devoutp")
            continue;
        const auto index = std::stoul(calls[i].arguments.substr(1), nullptr, 16);
        EXPECT_FALSE(index >= 0x090 && index < 0x140) << calls[i].arguments;
    }
}

// ---- Shortcuts ----------------------------------------------------------------------------------

// Ctrl+O, Ctrl+S, Ctrl+D and Ctrl+Z run their items, also from the mask box of the record page.
TEST_F(TConfigFiles, ShortcutsRunTheirItems) {
    Begin();
    fmMain->activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return QGuiApplication::focusWindow() == fmMain->windowHandle(); }, 5000));
    fmMain->MainPageControl->setCurrentIndex(2);
    QLineEdit* box = fmMain->edMRecFileName;
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 5000));
    box->setText("rec");
    const std::tuple<const char*, QAction*, Kind> keys[] = {{"Ctrl+O", fmMain->mOpenConf, Kind::OpenFile},
                                                            {"Ctrl+S", fmMain->mSaveConf, Kind::SaveFile},
                                                            {"Ctrl+D", fmMain->mOpenDec, Kind::OpenFile},
                                                            {"Ctrl+Z", fmMain->mSaveDec, Kind::SaveFile}};
    for (const auto& [sequence, item, kind] : keys) {
        SCOPED_TRACE(sequence);
        QSignalSpy triggered(item, &QAction::triggered);
        Dialogs.clear();
        Dialogs.queueAnswer(kind == Kind::SaveFile ? std::optional<std::string>(Cfg("keys.cfg"))
                                                   : std::nullopt);
        QTest::keySequence(box, QKeySequence(sequence));
        EXPECT_EQ(triggered.count(), 1);
        ASSERT_EQ(Dialogs.requests().size(), 1u);
        EXPECT_EQ(Dialogs.requests()[0].kind, kind);
        EXPECT_EQ(box->text(), "rec");
    }
    // Ctrl+Z saved the decoder file over the configuration Ctrl+S wrote.
    const std::string text = ReadAll(UserConfig / "keys.cfg");
    EXPECT_NE(text.find("[Demodulator]"), std::string::npos);
    EXPECT_NE(text.find("[Decoder]"), std::string::npos);
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

} // namespace
