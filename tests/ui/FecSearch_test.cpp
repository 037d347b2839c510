// The FEC-code search of the record page on the simulated board with the real analyser: the
// collection of the channel's symbols, the analyser's report in the search window, the sizes and
// types by modulation, the window's close on the channel it searched, and the refusals (among
// them the external analyser missing).
#include "AppWindows.h"
#include "MainGlobals.h"
#include "ScopedEnv.h"
#include "StartupFixture.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "fmPUInfo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

constexpr std::uint8_t Dev = 0;
constexpr int Deadline = 60000; // ms; the analyser's run on a loaded machine included

const std::string NotLoaded = "Декодер не загружен!";

class TFecSearch : public TStartup {
  protected:
    void SetUp() override {
        TStartup::SetUp();
        // The program folder's analyser is the one built with the program.
        fs::create_directory(Folder / "Analysis");
        fs::create_symlink(fs::path(VIRELM_BIN_DIR) / "Analysis" / "codeprobe",
                           Folder / "Analysis" / "codeprobe");
    }
    void TearDown() override {
        if (fmPUInfo != nullptr && fmPUInfo->SearchChannel())
            fmPUInfo->bApplyClick();
        TStartup::TearDown();
    }

    // Starts on the board of the environment's settings; the blocks flow only by Blocks.
    void Begin(std::uint8_t modulation, std::uint8_t ch = 0) {
        Start(Dev, SimConfig::FromEnvironment());
        ASSERT_NE(BoardObj, nullptr);
        ASSERT_FALSE(Exits.exitCode());
        StopPolling();
        SimBoardControl::SetManualStepping(true);
        BoardObj->MCModKind[ch] = modulation;
        BoardObj->SetKindOFModulation_M(ch);
        BoardObj->CurrentChannel = ch;
        fmMain->UpdateNotebooks();
        fmMain->UpdateMChannel();
        fmMain->MainPageControl->setCurrentIndex(2);
        Messages.Texts.clear();
    }
    static TRWThread_DMD& Reader(int ch) { return *fmMain->DMDRWThreadObj[ch]; }
    static std::uint32_t BlockBytes(int ch) {
        return BoardKind == 3 ? ChanBufBytes[ch].load() : DefaultBufBytes.load();
    }
    // n blocks of channel ch, each taken by its reader before the next.
    static void Blocks(int ch, int n) {
        for (int i = 0; i < n; ++i) {
            const std::uint32_t next = Reader(ch).IRQCounter + 1;
            ASSERT_TRUE(SimBoardControl::Step(Dev, ch)) << "block " << i;
            ASSERT_TRUE(QTest::qWaitFor([&] { return Reader(ch).IRQCounter == next; }, 10000))
                << "block " << i;
        }
    }
    static QString Memo() { return fmPUInfo->Memo->toPlainText(); }
    bool WaitMemo(const QString& text) {
        return QTest::qWaitFor([&] { return Memo().contains(text); }, Deadline);
    }
    fs::path Pcm() const { return Folder / "Analysis" / "Analysis.pcm"; }
};

struct SearchCase {
    const char* name;
    const char* tx; // VIRELM_TX; "" the board's own chain (K=7, rate 1/2)
    std::uint8_t modulation;
    std::uint32_t size; // collection: the saved file's size
    std::uint8_t type;  // the analyser's modulation type
    const char* report; // a line the report holds
};

class InternalSearch : public TFecSearch, public ::testing::WithParamInterface<SearchCase> {};

// The window shows "Накопление...", then the analyser's report for exactly the collected
// amount of the channel's symbols; "Закрыть" gives the channel back its format and output.
TEST_P(InternalSearch, TheWindowShowsTheAnalysersReportOfTheChannel) {
    const SearchCase& c = GetParam();
    const TScopedEnv tx("VIRELM_TX", c.tx);
    Begin(c.modulation);
    BoardObj->RecFormat[0] = 4;
    fmMain->bMFind1->click();
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_TRUE(fmPUInfo->Visible());
    EXPECT_EQ(Memo(), QString::fromUtf8("Накопление...\n"));
    EXPECT_FALSE(fmMain->gbRec->isEnabled());
    EXPECT_EQ(Reader(0).FSize, c.size);
    EXPECT_EQ(Reader(0).RSize, 0);
    EXPECT_EQ(Reader(0).ModKind, c.type);
    EXPECT_EQ(BoardObj->RecFormat[0], 3);
    EXPECT_EQ(BoardObj->DMDChannel[0].Enable, 1);

    const std::uint32_t block = BlockBytes(0);
    ASSERT_EQ(c.size % block, 0u);
    // The first block is dropped, the last one only finds the collection complete.
    Blocks(0, 1 + static_cast<int>(c.size / block) + 1);
    ASSERT_TRUE(WaitMemo(QString::fromUtf8(c.report))) << Memo().toStdString();
    EXPECT_EQ(fs::file_size(Pcm()), c.size);
    // The collection's end has already given the channel back its format.
    EXPECT_EQ(BoardObj->RecFormat[0], 4);
    EXPECT_FALSE(fmMain->gbRec->isEnabled());
    // The analysis is over once its report is shown: the next search may start.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Reader(0).Analysing; }, Deadline));

    fmPUInfo->bApply->click();
    EXPECT_FALSE(fmPUInfo->Visible());
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
    EXPECT_EQ(BoardObj->RecFormat[0], 4);
    EXPECT_EQ(BoardObj->DMDChannel[0].Enable, 0);
    EXPECT_FALSE(Reader(0).GoAnalysis);
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, InternalSearch,
    ::testing::Values(SearchCase{"QpskRateHalf", "", 1, 262144, 0, "НСК 1/2\nAB"},
                      SearchCase{"BpskRateHalf", "", 0, 524288, 2, "НСК 1/2 \nAB"},
                      SearchCase{"QpskDvbThreeQuarters", "1:dvb-3/4", 1, 262144, 0, "НСК 3/4 DVB\n"},
                      SearchCase{"QpskProductCode", "1:tpc", 1, 262144, 0, "TPC (64,57)x(46,39)\n"},
                      SearchCase{"QpskUncoded", "1:none", 1, 262144, 0, "ПУ код не определен\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
    const char* name;
    std::uint8_t modulation;
    bool big;
    std::uint32_t size;
    std::uint8_t flag;
    std::uint8_t type;
};

class SearchSizes : public TFecSearch, public ::testing::WithParamInterface<SizeCase> {};

// Sizes, size flag and type by modulation and the box; the box is unticked after every start;
// "Закрыть" before any block was kept gives the channel back its format, switches its output off
// and leaves no collection and no analyser run.
TEST_P(SearchSizes, TheBoxChoosesTheLongRecordOnceAndAnEarlyCloseRestoresTheChannel) {
    const SizeCase& c = GetParam();
    Begin(c.modulation);
    BoardObj->RecFormat[0] = 1;
    fmMain->cbMBigSize->setChecked(c.big);
    fmMain->bMFind1->click();
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_EQ(Reader(0).FSize, c.size);
    EXPECT_EQ(Reader(0).RSize, c.flag);
    EXPECT_EQ(Reader(0).ModKind, c.type);
    EXPECT_EQ(Reader(0).FindKind, 1);
    EXPECT_FALSE(fmMain->cbMBigSize->isChecked());
    EXPECT_EQ(BoardObj->RecFormat[0], 3);

    fmPUInfo->bApply->click();
    EXPECT_EQ(BoardObj->RecFormat[0], 1);
    EXPECT_EQ(BoardObj->DMDChannel[0].Enable, 0);
    EXPECT_FALSE(Reader(0).GoAnalysis);
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
    // The channel's output is off: no block comes to be collected, no analyser ran.
    EXPECT_FALSE(SimBoardControl::Step(Dev, 0));
    EXPECT_FALSE(fs::exists(Pcm()));
}

INSTANTIATE_TEST_SUITE_P(Modulations, SearchSizes,
                         ::testing::Values(SizeCase{"BpskLong", 0, true, 32768000, 1, 2},
                                           SizeCase{"BpskShort", 0, false, 524288, 0, 2},
                                           SizeCase{"QpskShort", 1, false, 262144, 0, 0},
                                           SizeCase{"OqpskLong", 2, true, 16384000, 1, 1},
                                           SizeCase{"Psk8Short", 3, false, 262144, 0, 3},
                                           SizeCase{"Qam16Long", 4, true, 16384000, 1, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Закрыть" ends the search on the channel it was started on, whatever channel is current
// then; another channel's output and format stay as they are.
TEST_F(TFecSearch, CloseEndsTheSearchOnItsOwnChannelOnly) {
    Begin(1, 2);
    BoardObj->RecFormat[2] = 0;
    BoardObj->RecFormat[5] = 4;
    BoardObj->DMDChannel[5].Enable = 1;
    BoardObj->SetDMDChannel(5);
    fmMain->bMFind1->click();
    ASSERT_EQ(fmPUInfo->SearchChannel(), std::optional<std::uint8_t>(2));
    BoardObj->CurrentChannel = 5;
    fmMain->UpdateNotebooks();
    fmPUInfo->bApply->click();
    EXPECT_EQ(BoardObj->RecFormat[2], 0);
    EXPECT_EQ(BoardObj->DMDChannel[2].Enable, 0);
    EXPECT_EQ(BoardObj->RecFormat[5], 4);
    EXPECT_EQ(BoardObj->DMDChannel[5].Enable, 1);
    EXPECT_EQ(SimBoardControl::WrittenRegister(Dev, 0x170 + 5) & 0x10u, 0x10u); // output on
}

// The program closed while a search collects: the channel's own record format is what the
// settings keep, not the search's 8-bit demodulator format.
TEST_F(TFecSearch, ClosingDuringACollectionSavesTheChannelsOwnFormat) {
    Begin(1, 2);
    BoardObj->RecFormat[2] = 1;
    fmMain->bMFind1->click();
    ASSERT_EQ(fmPUInfo->SearchChannel(), std::optional<std::uint8_t>(2));
    ASSERT_EQ(BoardObj->RecFormat[2], 3); // "Демодулятор - 8 бит" while it collects
    // Collecting, far from the collection's size.
    Blocks(2, 2);
    Close();
    EXPECT_FALSE(fmPUInfo->SearchChannel());
    const std::string ini = ConfigIni();
    EXPECT_NE(ini.find("\r\nRecFormat2=1\r\n"), std::string::npos) << ini;
}

// The external road is refused before the decoder chain has loaded.
TEST_F(TFecSearch, ExternalSearchNeedsTheDecoder) {
    Begin(1);
    BoardObj->DECLoaded = false;
    fmMain->bMFind2->click();
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{NotLoaded});
    EXPECT_FALSE(fmPUInfo->Visible());
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
    EXPECT_FALSE(Reader(0).GoAnalysis);
}

// The stub analyser of the tests at the program folder's place of the external analyser.
void PlantStubAnalyser(const fs::path& folder) {
    fs::create_symlink(fs::read_symlink("/proc/self/exe").parent_path() / "stub_analyser",
                       folder / "Analysis" / "muxsift");
}

struct MissingCase {
    const char* name;
    void (*plant)(const fs::path& muxsift); // what stands at the analyser's path
};

const MissingCase MissingCases[] = {
    {"Nothing", [](const fs::path&) {}},
    {"FileNotExecutable",
     [](const fs::path& p) {
         std::ofstream(p) << "#!/bin/sh\n";
         fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
     }},
    {"Folder", [](const fs::path& p) { fs::create_directory(p); }},
    {"LinkToNothing", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "gone", p); }},
};

class MissingAnalyser : public TFecSearch, public ::testing::WithParamInterface<MissingCase> {};

// Without an executable analyser at the path the search would start, "Внешний" says so at once,
// in one message naming that path; nothing is collected and the page stays as after a search.
TEST_P(MissingAnalyser, IsReportedAtOnceAndNothingIsCollected) {
    Begin(1);
    GetParam().plant(Folder / "Analysis" / "muxsift");
    BoardObj->DECLoaded = true;
    BoardObj->RecFormat[0] = 4;
    BoardObj->DMDChannel[0].Enable = 1; // the channel's blocks flow
    BoardObj->SetDMDChannel(0);
    fmMain->cbMBigSize->setChecked(true);
    fmMain->bMFind2->click();
    EXPECT_EQ(Messages.Texts,
              std::vector<std::string>{"Внешний анализатор не установлен: не найден исполняемый файл " +
                                       ExePath() + "Analysis/muxsift"});
    EXPECT_FALSE(fmPUInfo->Visible());
    EXPECT_FALSE(fmPUInfo->SearchChannel());
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
    EXPECT_TRUE(fmMain->bMFind1->isEnabled());
    EXPECT_TRUE(fmMain->bMFind2->isEnabled());
    EXPECT_TRUE(fmMain->cbMBigSize->isChecked());
    EXPECT_EQ(BoardObj->RecFormat[0], 4);
    EXPECT_EQ(BoardObj->DMDChannel[0].Enable, 1);
    EXPECT_FALSE(Reader(0).GoAnalysis);
    EXPECT_EQ(Reader(0).FindKind, 0);

    Blocks(0, 3);
    EXPECT_FALSE(Reader(0).Analysing);
    EXPECT_FALSE(fs::exists(Pcm())) << "no collection";
    EXPECT_EQ(Messages.Texts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(AtItsPath, MissingAnalyser, ::testing::ValuesIn(MissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An analyser that goes after the press: the collection of the decoder's output is saved, and
// the failed start is reported instead of waited for.
TEST_F(TFecSearch, AnAnalyserGoneAfterThePressIsReportedByItsStart) {
    PlantStubAnalyser(Folder);
    Begin(1);
    BoardObj->DECLoaded = true;
    BoardObj->RecFormat[0] = 3;
    fmMain->bMFind2->click();
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_EQ(Reader(0).FindKind, 2);
    EXPECT_EQ(Reader(0).FSize, 262144u);
    EXPECT_EQ(BoardObj->RecFormat[0], 5);
    fs::remove(Folder / "Analysis" / "muxsift");
    // Dropped, collected (at least 100000 bytes), found complete.
    Blocks(0, 3);
    ASSERT_TRUE(WaitMemo(QString::fromUtf8("Анализатор не оставил отчёта"))) << Memo().toStdString();
    ASSERT_EQ(Messages.Texts.size(), 1u);
    EXPECT_EQ(Messages.Texts[0].rfind("Не удалось запустить анализатор " + ExePath() + "Analysis/muxsift", 0),
              0u)
        << Messages.Texts[0];
    EXPECT_EQ(fs::file_size(Pcm()), BlockBytes(0));
    fmPUInfo->bApply->click();
    EXPECT_EQ(BoardObj->RecFormat[0], 3);
}

// "Закрыть" while the analyser runs: the window goes, the analysis still counts, so no search
// starts until it has ended (its late report could otherwise land in the next search's window);
// the program's close ends the analyser instead of waiting for it.
TEST_F(TFecSearch, ASearchClosedDuringItsAnalyserKeepsTheNextOneOut) {
    const TScopedEnv hang("STUB_ANALYSER_MODE", "hang");
    PlantStubAnalyser(Folder);
    Begin(1);
    BoardObj->DECLoaded = true;
    fmMain->bMFind2->click();
    Blocks(0, 3);
    ASSERT_TRUE(WaitMemo(QString::fromUtf8("Поиск...")));
    ASSERT_TRUE(QTest::qWaitFor([] { return fs::exists(ExePath() + "Analysis/muxsift.args"); }, Deadline));
    fmPUInfo->bApply->click();
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
    EXPECT_TRUE(Reader(0).Analysing);

    BoardObj->CurrentChannel = 4;
    fmMain->bMFind1->click();
    ASSERT_EQ(Messages.Texts.size(), 1u);
    EXPECT_NE(Messages.Texts[0].find("ещё работает"), std::string::npos) << Messages.Texts[0];
    EXPECT_FALSE(fmPUInfo->Visible());
    EXPECT_FALSE(Reader(4).GoAnalysis);
    Close(); // returns although the analyser would run for a minute
    EXPECT_EQ(fmMain->DMDRWThreadObj[0], nullptr);
}

// Refusals: nothing starts, the window stays closed and the channel keeps its format.
TEST_F(TFecSearch, EightQamIsRefusedInsteadOfSearchedWithAnotherType) {
    Begin(5);
    BoardObj->RecFormat[0] = 4;
    Reader(0).ModKind = 3;
    fmMain->bMFind1->click();
    ASSERT_EQ(Messages.Texts.size(), 1u);
    EXPECT_NE(Messages.Texts[0].find("КАМ8"), std::string::npos) << Messages.Texts[0];
    EXPECT_FALSE(fmPUInfo->Visible());
    EXPECT_FALSE(Reader(0).GoAnalysis);
    EXPECT_EQ(BoardObj->RecFormat[0], 4);
}

TEST_F(TFecSearch, OnlyOneAnalysisAtATime) {
    Begin(1);
    fmMain->bMFind1->click();
    ASSERT_TRUE(fmPUInfo->SearchChannel());
    // A second start while the window is shown (its buttons are disabled; the call is not).
    fmMain->bMFind1Click();
    EXPECT_EQ(Messages.Texts.size(), 1u);
    fmPUInfo->bApply->click();
    Messages.Texts.clear();

    // An analyser of a closed search that still runs on another channel.
    Reader(3).Analysing = true;
    BoardObj->RecFormat[0] = 4;
    fmMain->bMFind1->click();
    EXPECT_EQ(Messages.Texts.size(), 1u);
    EXPECT_FALSE(fmPUInfo->Visible());
    EXPECT_EQ(BoardObj->RecFormat[0], 4);
    Reader(3).Analysing = false;
    Messages.Texts.clear();
    fmMain->bMFind1->click();
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_TRUE(fmPUInfo->Visible());
}

// A channel without a reader: neither search does anything but the external one's message.
TEST_F(TFecSearch, AChannelWithoutAReaderIsNotSearched) {
    Begin(1, 3);
    BoardObj->DECLoaded = true;
    BoardObj->RecFormat[3] = 4;
    fmMain->DMDRWThreadObj[3].reset();
    fmMain->bMFind1->click();
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    fmMain->bMFind2->click();
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{NotLoaded});
    EXPECT_FALSE(fmPUInfo->Visible());
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
    EXPECT_EQ(BoardObj->RecFormat[3], 4);
    EXPECT_EQ(BoardObj->DMDChannel[3].Enable, 0);
}

TEST_F(TStartup, ASearchOnAChannelWhoseReaderNeverStartedIsRefused) {
    const fs::path analysis = Folder / "Analysis";
    Start(255); // no board: no stream event, every reader ends at once
    ASSERT_NE(BoardObj, nullptr);
    BoardObj->MCModKind[0] = 1;
    BoardObj->RecFormat[0] = 4;
    fmMain->bMFind1Click();
    ASSERT_EQ(Messages.Texts.size(), 1u);
    EXPECT_NE(Messages.Texts[0].find("не запущен"), std::string::npos) << Messages.Texts[0];
    EXPECT_FALSE(fmPUInfo->Visible());
    EXPECT_EQ(BoardObj->RecFormat[0], 4);
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
}

// The window has no close box and closes only by "Закрыть".
TEST_F(TFecSearch, TheWindowClosesOnlyByItsButton) {
    Begin(1);
    EXPECT_FALSE(fmPUInfo->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(fmPUInfo->windowFlags() & Qt::WindowSystemMenuHint);
    fmMain->bMFind1->click();
    EXPECT_FALSE(fmPUInfo->close());
    EXPECT_TRUE(fmPUInfo->Visible());
    fmPUInfo->bApply->click();
    EXPECT_FALSE(fmPUInfo->Visible());
}

// Renders the search group and the window for a look (VIRELM_RENDER_DIR names the folder).
TEST_F(TFecSearch, Render) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    Begin(1);
    fmMain->bMFind1->click();
    fmPUInfo->ShowInfo("Поиск...");
    QTest::qWait(50);
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    EXPECT_TRUE(
        fmPUInfo->grab().save(QString::fromStdString(std::string(dir) + "/puinfo-" + scale + ".png")));
    EXPECT_TRUE(fmMain->grab().save(QString::fromStdString(std::string(dir) + "/search-" + scale + ".png")));
}

} // namespace
