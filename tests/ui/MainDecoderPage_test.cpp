// The main window's decoder page on the simulated board: the chain list and its summary texts,
// the lamps' inactive colours, the combo boxes, the channel list, "Применить" with its order
// against the board and its refusals, the sync lamps and the overheating watch.
#include "AppWindows.h"
#include "MainGlobals.h"
#include "MyLedRect.h"
#include "ScopedEnv.h"
#include "StartupFixture.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "decoder/fmDEC.h"
#include "decoder/fmDECMDescrmbl.h"
#include "decoder/fmMRSDescrmbl.h"
#include "decoder/fmRS.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "widgets/Timer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using virelm::sim::CallRecord;
using virelm::sim::FaultSpec;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

// Tests for the main window's decoder page, run on the simulated board with both watch timers
// stopped and the board in manual stepping. The TDecoderPage fixture starts the program on device
// 0, switches to the decoder page and clears the message and driver logs. Each test then changes
// the decoder records or the page's widgets and calls the window's refresh, button or timer
// handlers directly. It checks the widgets, the texts the message boxes recorded, and the driver
// calls that Events() parses from the board's call log. The parameterised suites name each case by
// its name field, so a failure reports that name.
constexpr std::uint8_t Dev = 0;
// The tests treat bit 0x10 of the value written here as the IQ stream's enable.
constexpr std::uint32_t RegIQ = 0x160;
// The sixteen output registers follow one another: output ch is RegOutput + ch, and its enable is
// also bit 0x10.
constexpr std::uint32_t RegOutput = 0x170;
// A channel index 0..7 is written to DecSelect or RsSelect before each read of DecStatus or
// RsStatus; "Применить" also writes the product-code rate divisor to DecStatus.
constexpr std::uint32_t DecSelect = 527, DecStatus = 513, RsSelect = 655, RsStatus = 641;
constexpr TColor DarkGreen = 0x005500; // RGB(0, 85, 0), red in the lowest byte
// The refusal text expected when channels 1 to 8 do not all share one modulation kind.
const std::string SameModulation =
    "Для правильной работы декодера необходима установка одного и того же вида модуляции с 1 по 8 канал!";
// DecHot and RsHot are the overheating reports, in the order the watch gives them when both are
// hot.
const std::string DecHot = "ПЛИС DEC перегрета!!! Обработка остановлена!!! Необходимо выключить компьютер и "
                           "обеспечить охлаждение!!!";
const std::string RsHot =
    "ПЛИС RS перегрета!!! Обработка остановлена!!! Необходимо выключить компьютер и обеспечить охлаждение!!!";

// One driver call as the test reads it: a register write (index, value) or another call.
struct TEvent {
    std::string name;
    // index and value stay 0 for any call other than _devoutp and _devinp.
    std::uint32_t index = 0;
    std::uint32_t value = 0;
};

// Builds the parsed list from SimBoardControl::Calls() in call order, so tests can compare
// positions such as the stop before the loaders.
std::vector<TEvent> Events() {
    std::vector<TEvent> events;
    for (const CallRecord& call : SimBoardControl::Calls()) {
        TEvent e{call.name};
        // The argument text starts with '$', which substr(1) skips; stoul reads hex up to the
        // blank, so "$160 $10" gives index 0x160.
        if (call.name == "_devoutp" || call.name == "_devinp") {
            // "$IDX $VALUE" / "$IDX"
            e.index = static_cast<std::uint32_t>(std::stoul(call.arguments.substr(1), nullptr, 16));
            // The value follows the blank and a second '$', hence blank + 2: "$160 $10" gives
            // value 0x10. A _devinp has no blank and keeps value 0.
            const auto blank = call.arguments.find(' ');
            if (blank != std::string::npos)
                e.value =
                    static_cast<std::uint32_t>(std::stoul(call.arguments.substr(blank + 2), nullptr, 16));
        }
        events.push_back(e);
    }
    return events;
}

// Fixture for every decoder-page test: Begin puts the program in a state where only the test's own
// calls reach the board, and the helpers read and drive the chain list and the summary grid.
class TDecoderPage : public TStartup {
  protected:
    // The order matters: polling and the watch stop before the logs are cleared, so no timer call
    // sits in the logs a test reads later.
    void Begin(const SimConfig& config = SimConfig::Defaults()) {
        Start(Dev, config);
        ASSERT_NE(BoardObj, nullptr);
        ASSERT_FALSE(Exits.exitCode());
        // Stops the program's periodic polling so that it adds nothing to the logs while a test
        // runs.
        StopPolling();
        StopWatch();
        // The simulated board then produces data only when a test calls Step.
        SimBoardControl::SetManualStepping(true);
        // Page 1 of MainPageControl is the decoder page.
        fmMain->MainPageControl->setCurrentIndex(1);
        Messages.Texts.clear();
        SimBoardControl::ClearLogs();
    }
    // Disables the overheating watch (SyncTimer3) and the lamp watch (SyncTimer4). Tests fire
    // their OnTimer themselves, and any test that starts them through "Применить" calls this again
    // at its end.
    static void StopWatch() {
        fmMain->SyncTimer3->SetEnabled(false);
        fmMain->SyncTimer4->SetEnabled(false);
    }
    // The text in column 0 of summary row `row`; rows of the chain list and of the grid correspond
    // one to one.
    static QString Row(int row) { return fmMain->sgMDecInfo->item(row, 0)->text(); }
    // True only for Qt::Checked; a partially checked item reads as unticked.
    static bool Ticked(int row) { return fmMain->clbMDec->item(row)->checkState() == Qt::Checked; }
    // The operator toggles row `row` of the chain list.
    static void Toggle(int row) {
        // setCheckState goes through the list's change signal, so the page's handler runs just as
        // it would for an operator's click.
        QListWidgetItem* item = fmMain->clbMDec->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // Gives channels 1..8 (indices 0..7) one modulation kind and one clock in kHz, the condition
    // that lets "Применить" pass its checks.
    static void SameChannels(std::uint8_t modulation, double clockKHz) {
        for (int ch = 0; ch < 8; ++ch) {
            BoardObj->MCModKind[ch] = modulation;
            BoardObj->MCClockFreq[ch] = clockKHz;
        }
    }
};

// ---- Summary texts and ticks ------------------------------------------------------------------

struct TextCase {
    const char* name;
    std::function<void()> set; // changes the records from the defaults of the case's start
    int row;
    const char* text; // nullptr: the text before the refresh stays
    int tick;         // 1 ticked, 0 not, -1 as before
};

// Parameterised over TextCase; each case checks one summary row after one change to the records.
class DecoderTexts : public TDecoderPage, public ::testing::WithParamInterface<TextCase> {};

// Refreshes once from a fixed state to record the row's text and tick, applies the case's change,
// refreshes again and compares. A case whose text is nullptr or whose tick is -1 therefore checks
// that the second refresh leaves the row as the first refresh set it.
TEST_P(DecoderTexts, TheRefreshShowsTheRecords) {
    const TextCase& c = GetParam();
    Begin();
    // A known state before the change.
    fmDEC->DEC = TDEC{};
    fmDEC->DEC.DECON_OFF = true;
    fmDEC->DEC.DECKind = 0;
    fmDECMDescrmbl->DECDiff = 1;
    fmDECMDescrmbl->DECInvertor = 0;
    fmDECMDescrmbl->MDECDscrmbl = TMDECDscrmbl{};
    fmDECMDescrmbl->MDECDscrmbl.MDECDscrmblON = true;
    fmRS->RS = TRS{};
    fmRS->RS.RSON = true;
    fmRS->RS.RS_IESS = {204, 188, 1, 2, 0};
    fmMRSDescrmbl->RSDiff = 0;
    fmMRSDescrmbl->RSInvertor = 1;
    fmMRSDescrmbl->MRSDscrmbl = TMRSDscrmbl{};
    fmMRSDescrmbl->MRSDscrmbl.Kind = 1;
    // This first refresh gives the "before" values the nullptr and -1 cases fall back on.
    fmMain->UpdateDecoder();
    const QString before = Row(c.row);
    const bool tickedBefore = Ticked(c.row);

    // The change runs after the baseline refresh, so each case differs from the known state in
    // only this change.
    c.set();
    fmMain->UpdateDecoder();
    // fromUtf8 is needed because the expected texts are UTF-8 literals.
    EXPECT_EQ(Row(c.row), c.text ? QString::fromUtf8(c.text) : before);
    EXPECT_EQ(Ticked(c.row), c.tick < 0 ? tickedBefore : c.tick == 1);
    EXPECT_TRUE(SimBoardControl::Writes().empty()); // a refresh sends nothing
}

// Cases whose change is empty check the known state alone: DiffOn reads DECDiff = 1, RsIess reads
// RS_IESS {204,188,...} with RSON on, SecondDiffOff reads RSDiff = 0, SecondDescramblerOff reads
// the value-initialised MRSDscrmblON (false), and SecondInverterOn reads RSInvertor = 1.
INSTANTIATE_TEST_SUITE_P(
    Records, DecoderTexts,
    ::testing::Values(
        TextCase{"NskSevenEighths", [] { fmDEC->DEC.NSK.Kind = 2; }, 0, "  НСК К7 7/8", 1},
        TextCase{"NskOutOfTable", [] { fmDEC->DEC.NSK.Kind = 3; }, 0, "  НСК К7 1/2", 1},
        TextCase{"Trellis", [] { fmDEC->DEC.DECKind = 3; }, 0, "  Trellis 2/3", 1},
        TextCase{"TpchSix",
                 [] {
                     fmDEC->DEC.DECKind = 5;
                     fmDEC->DEC.TPCH.Kind = 6;
                 },
                 0, "  (28,22)x(32,26)x(4,3)x7", 1},
        TextCase{"TpchNonStandard",
                 [] {
                     fmDEC->DEC.DECKind = 5;
                     fmDEC->DEC.TPCH.Kind = 11;
                 },
                 0, "  TPC - Hamming нестандарт", 1},
        TextCase{"Tpc", [] { fmDEC->DEC.DECKind = 6; }, 0, "  (32,26)x(32,21)", 1},
        TextCase{"NskK8", [] { fmDEC->DEC.DECKind = 8; }, 0, "  НСК 1/2 К8", 1},
        TextCase{"DvbKeepsTheText", [] { fmDEC->DEC.DECKind = 1; }, 0, nullptr, 1},
        TextCase{"DecoderOffStillNamed",
                 [] {
                     // With DECON_OFF false, row 0 is unticked but still names the decoder kind.
                     fmDEC->DEC.DECON_OFF = false;
                     fmDEC->DEC.DECKind = 8;
                 },
                 0, "  НСК 1/2 К8", 0},
        TextCase{"DiffOn", [] {}, 1, "  Включен", 1},
        TextCase{"DiffOff", [] { fmDECMDescrmbl->DECDiff = 0; }, 1, "  Выключен", 0},
        TextCase{"DiffTwoKeepsTheRow", [] { fmDECMDescrmbl->DECDiff = 2; }, 1, nullptr, -1},
        TextCase{"V35", [] { fmDECMDescrmbl->MDECDscrmbl.V35.Kind = 1; }, 2, "  V.35", 1},
        TextCase{"V35OutOfTable", [] { fmDECMDescrmbl->MDECDscrmbl.V35.Kind = 2; }, 2, nullptr, 1},
        TextCase{"Descrambler320C", [] { fmDECMDescrmbl->MDECDscrmbl.Kind = 1; }, 2, "  3.20C", 1},
        TextCase{"DescramblerNonStandard", [] { fmDECMDescrmbl->MDECDscrmbl.Kind = 2; }, 2, "  Нестандарт",
                 1},
        TextCase{"DescramblerOff", [] { fmDECMDescrmbl->MDECDscrmbl.MDECDscrmblON = false; }, 2, "  Выключен",
                 0},
        TextCase{"InverterOn", [] { fmDECMDescrmbl->DECInvertor = 1; }, 3, "  Включен", 1},
        TextCase{"RsIess", [] {}, 4, "  RS-IESS  (204,188)", 1},
        TextCase{"RsC",
                 [] {
                     // In RS-C mode the row shows only the block length, here "RS-C 255".
                     fmRS->RS.Kind = 1;
                     fmRS->RS.RS_C.BlockLen = 255;
                 },
                 4, "  RS-C 255", 1},
        TextCase{"RsDvbKeepsTheText", [] { fmRS->RS.Kind = 2; }, 4, nullptr, 1},
        TextCase{"RsOff", [] { fmRS->RS.RSON = false; }, 4, "  Выключен", 0},
        TextCase{"SecondDiffOff", [] {}, 5, "  Выключен", 0},
        TextCase{"SecondDescramblerOff", [] {}, 6, "  Выключен", 0},
        TextCase{"SecondDescramblerOn", [] { fmMRSDescrmbl->MRSDscrmbl.MRSDscrmblON = true; }, 6, "  3.20C",
                 1},
        TextCase{"SecondInverterOn", [] {}, 7, "  Включен", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The inactive colour of the two Reed-Solomon lamps follows RSON: red while on, dark green while
// off. The decoder lamp stays red in both cases.
TEST_F(TDecoderPage, ReedSolomonLampsAreRedOnlyWhileItsDecoderIsOn) {
    Begin();
    fmRS->RS.RSON = true;
    fmMain->UpdateDecoder();
    EXPECT_EQ(fmMain->iLedMPrmg->InactiveColor(), clRed);
    EXPECT_EQ(fmMain->iLedMDRs->InactiveColor(), clRed);
    fmRS->RS.RSON = false;
    fmMain->UpdateDecoder();
    EXPECT_EQ(fmMain->iLedMPrmg->InactiveColor(), DarkGreen);
    EXPECT_EQ(fmMain->iLedMDRs->InactiveColor(), DarkGreen);
    EXPECT_EQ(fmMain->iLedMDec->InactiveColor(), clRed);
}

// Only the `activated` signal, which stands for an operator's choice, writes the combo boxes back
// into fmDEC. Neither the refresh nor the operator's choice writes to the board.
TEST_F(TDecoderPage, TheCombosFollowTheRecordAndTheOperatorsChoiceSendsNothing) {
    Begin();
    fmDEC->DECChOrder = 1;
    fmDEC->DECSpectrInv = 1;
    fmMain->UpdateDecoder();
    EXPECT_EQ(fmMain->cbMChanOrder->currentIndex(), 1);
    EXPECT_EQ(fmMain->cbMInvSpectr->currentIndex(), 1);
    fmDEC->DECChOrder = 7; // out of the list: the box stays
    fmMain->UpdateDecoder();
    EXPECT_EQ(fmMain->cbMChanOrder->currentIndex(), 1);

    fmMain->cbMChanOrder->setCurrentIndex(0);
    EXPECT_EQ(fmDEC->DECChOrder, 7); // a value set by code is not the operator's
    // The inversion box is activated once while still at index 1 and again after moving to 0. The
    // final check therefore holds whether the handler reads the signal's argument or the box's
    // current index.
    emit fmMain->cbMChanOrder->activated(0);
    emit fmMain->cbMInvSpectr->activated(0);
    fmMain->cbMInvSpectr->setCurrentIndex(0);
    emit fmMain->cbMInvSpectr->activated(0);
    EXPECT_EQ(fmDEC->DECChOrder, 0);
    EXPECT_EQ(fmDEC->DECSpectrInv, 0);
    // Writes() is empty, so the choices only change the records; the board receives them at the
    // next "Применить".
    EXPECT_TRUE(SimBoardControl::Writes().empty());
}

// ---- The chain list ---------------------------------------------------------------------------

TEST_F(TDecoderPage, TheDecoderRowCannotBeUntickedAndOpensItsWindow) {
    // Row 0 stands for the decoder itself: an untick is undone, DECON_OFF keeps its value and the
    // decoder's window opens.
    Begin();
    fmDEC->DEC.DECON_OFF = true;
    fmMain->UpdateDecoder();
    ASSERT_TRUE(Ticked(0));
    Toggle(0);
    EXPECT_TRUE(Ticked(0));
    EXPECT_TRUE(fmDEC->DEC.DECON_OFF);
    EXPECT_TRUE(fmDEC->Visible());
    // Hides the window again so that it does not carry over into later tests.
    fmDEC->hide();
}

// Rows 1, 3, 5 and 7 are plain on/off flags: a toggle sets the flag to 1 or 0 and rewrites the
// row's text, but opens no settings window.
TEST_F(TDecoderPage, FlagRowsSetTheirFlagsAndOpenNoWindow) {
    Begin();
    // Each entry points at the uint8_t flag that its row drives, so one loop covers all four rows.
    struct {
        int row;
        std::uint8_t* flag;
    } const rows[] = {{1, &fmDECMDescrmbl->DECDiff},
                      {3, &fmDECMDescrmbl->DECInvertor},
                      {5, &fmMRSDescrmbl->RSDiff},
                      {7, &fmMRSDescrmbl->RSInvertor}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        *r.flag = 0;
        // The flag is cleared and the page refreshed first, so each row starts unticked and the
        // first toggle switches it on.
        fmMain->UpdateDecoder();
        Toggle(r.row);
        EXPECT_EQ(*r.flag, 1);
        EXPECT_EQ(Row(r.row), QString::fromUtf8("  Включен"));
        Toggle(r.row);
        EXPECT_EQ(*r.flag, 0);
        EXPECT_EQ(Row(r.row), QString::fromUtf8("  Выключен"));
    }
    // Checked after all four rows have been toggled on and off: none of the four settings windows
    // opened.
    for (TForm* window : std::initializer_list<TForm*>{fmDEC, fmDECMDescrmbl, fmRS, fmMRSDescrmbl})
        EXPECT_FALSE(window->Visible()) << window->objectName().toStdString();
}

// Rows 2, 4 and 6 are stages with a settings window: ticking switches the stage on and shows the
// window, unticking switches it off, hides the window and shows "  Выключен".
TEST_F(TDecoderPage, StageRowsShowAndHideTheirWindows) {
    Begin();
    // All three stages start off. The descramblers keep a Kind (1 and 2), so ticking shows that
    // kind's name, "  3.20C" and "  Нестандарт".
    fmDECMDescrmbl->MDECDscrmbl.MDECDscrmblON = false;
    fmDECMDescrmbl->MDECDscrmbl.Kind = 1;
    fmMRSDescrmbl->MRSDscrmbl.MRSDscrmblON = false;
    fmMRSDescrmbl->MRSDscrmbl.Kind = 2;
    fmRS->RS.RSON = false;
    fmMain->UpdateDecoder();
    // Each row has a getter for its on flag, so the loop reads the live record after every toggle.
    // A nullptr text skips the check of the "on" text, which for RS depends on its kind.
    struct {
        int row;
        TForm* window;
        std::function<bool()> on;
        const char* text;
    } const rows[] = {
        {2, fmDECMDescrmbl, [] { return fmDECMDescrmbl->MDECDscrmbl.MDECDscrmblON; }, "  3.20C"},
        {4, fmRS, [] { return fmRS->RS.RSON; }, nullptr},
        {6, fmMRSDescrmbl, [] { return fmMRSDescrmbl->MRSDscrmbl.MRSDscrmblON; }, "  Нестандарт"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        Toggle(r.row);
        EXPECT_TRUE(r.on());
        EXPECT_TRUE(r.window->Visible());
        EXPECT_TRUE(Ticked(r.row));
        if (r.text) {
            EXPECT_EQ(Row(r.row), QString::fromUtf8(r.text));
        }
        Toggle(r.row);
        EXPECT_FALSE(r.on());
        EXPECT_FALSE(r.window->Visible());
        EXPECT_EQ(Row(r.row), QString::fromUtf8("  Выключен"));
    }
}

// A click moves the grid to the list's selected row, not to the clicked item. With the selection
// cleared, a click on row 2 leaves the grid on row 5.
TEST_F(TDecoderPage, ClickingAStageSelectsItsSummaryLine) {
    Begin();
    fmMain->clbMDec->setCurrentRow(5);
    emit fmMain->clbMDec->itemClicked(fmMain->clbMDec->item(5));
    EXPECT_EQ(fmMain->sgMDecInfo->currentRow(), 5);
    fmMain->clbMDec->clearSelection();
    emit fmMain->clbMDec->itemClicked(fmMain->clbMDec->item(2));
    EXPECT_EQ(fmMain->sgMDecInfo->currentRow(), 5); // nothing selected: the grid stays
}

// The decoder page's channel list sets BoardObj->CurrentChannel and moves the demodulator page's
// list with it. It writes nothing to RegIQ.
TEST_F(TDecoderPage, TheChannelListSetsTheCurrentChannelWithoutSendingTheIQControl) {
    Begin();
    fmMain->lbMDecChan->setCurrentRow(6); // the operator's move
    EXPECT_EQ(BoardObj->CurrentChannel, 6);
    EXPECT_EQ(fmMain->lbNumChannel->currentRow(), 6);
    EXPECT_EQ(fmMain->gbMSync->title(), QString::fromUtf8("Синхронизация 7 канала"));
    // Scans every logged output call; none of them may be a write to RegIQ.
    for (const TEvent& e : Events())
        EXPECT_FALSE(e.name == "_devoutp" && e.index == RegIQ);
    // The refresh of another list moves this one without running its action.
    BoardObj->CurrentChannel = 2;
    // UpdateNotebooks copies CurrentChannel into the list; that this does not run the list's
    // action is seen by the other tests, where the move itself writes nothing.
    fmMain->UpdateNotebooks();
    EXPECT_EQ(fmMain->lbMDecChan->currentRow(), 2);
    // Rows are numbered from 1 and padded, so row index 8 reads "   9 ".
    EXPECT_EQ(fmMain->lbMDecChan->item(8)->text(), "   9 ");
}

// The arrow keys move the chain list's row and the summary grid's row with it.
TEST_F(TDecoderPage, TheArrowKeysInTheChainListMoveTheSummaryLine) {
    // Key clicks need the window shown and the list focused to reach the list.
    Begin();
    fmMain->show();
    fmMain->clbMDec->setCurrentRow(2);
    fmMain->clbMDec->setFocus();
    // Down from row 2 gives 3; two Ups then give 1; End goes to the last of the eight chain rows,
    // 7.
    QTest::keyClick(fmMain->clbMDec, Qt::Key_Down);
    EXPECT_EQ(fmMain->clbMDec->currentRow(), 3);
    EXPECT_EQ(fmMain->sgMDecInfo->currentRow(), 3);
    QTest::keyClick(fmMain->clbMDec, Qt::Key_Up);
    QTest::keyClick(fmMain->clbMDec, Qt::Key_Up);
    EXPECT_EQ(fmMain->sgMDecInfo->currentRow(), 1);
    QTest::keyClick(fmMain->clbMDec, Qt::Key_End);
    EXPECT_EQ(fmMain->sgMDecInfo->currentRow(), 7);
    EXPECT_TRUE(SimBoardControl::Writes().empty());
}

// The channel lists of the three pages: only a left click selects. A right or middle click or
// double click elsewhere changes neither the row nor the current channel and sends nothing.
struct ListClickCase {
    const char* name;
    int page;
    // A pointer to a member of TfmMain, so each case names which of the window's three channel
    // lists it clicks.
    QListWidget* TfmMain::*list;
    Qt::MouseButton button;
};

// gtest uses this to print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const ListClickCase& c, std::ostream* os) {
    *os << c.name;
}

// Parameterised over the page and the list, each with the right or the middle button.
class OtherButtons : public TDecoderPage, public ::testing::WithParamInterface<ListClickCase> {};

// A left click sets channel 3 first. Single and double clicks with the case's button on rows 9, 0
// and 3 (the current row included) then leave all three lists and CurrentChannel on 3 and write
// nothing.
TEST_P(OtherButtons, LeaveTheCurrentChannel) {
    const ListClickCase& c = GetParam();
    Begin();
    fmMain->show();
    fmMain->MainPageControl->setCurrentIndex(c.page);
    QListWidget* list = fmMain->*c.list;
    QWidget* viewport = list->viewport();
    // Click point: 20 pixels to the right of the item's centre, still within the row's height.
    const auto centre = [list](int row) {
        return list->visualItemRect(list->item(row)).center() + QPoint(20, 0);
    };
    // The left click fixes the starting channel; the logs are cleared after it so that Writes()
    // sees only the other buttons.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(3));
    ASSERT_EQ(BoardObj->CurrentChannel, 3);
    SimBoardControl::ClearLogs();

    for (int row : {9, 0, 3}) {
        SCOPED_TRACE(row);
        QTest::mouseClick(viewport, c.button, {}, centre(row));
        QTest::mouseDClick(viewport, c.button, {}, centre(row));
        // Any popup menu opened by the clicks is hidden before the checks and the next row.
        fmMain->pmApplForAll->hide();
        fmMain->pmRec->hide();
        EXPECT_EQ(list->currentRow(), 3);
        EXPECT_EQ(BoardObj->CurrentChannel, 3);
        EXPECT_EQ(fmMain->lbNumChannel->currentRow(), 3);
        EXPECT_EQ(fmMain->lbMDecChan->currentRow(), 3);
        EXPECT_EQ(fmMain->clbMRec->currentRow(), 3);
    }
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    // The left button still selects.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(9));
    // The left click at row 9 also shows that the list holds at least ten channels.
    EXPECT_EQ(BoardObj->CurrentChannel, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, OtherButtons,
    ::testing::Values(ListClickCase{"demodulator_right", 0, &TfmMain::lbNumChannel, Qt::RightButton},
                      ListClickCase{"demodulator_middle", 0, &TfmMain::lbNumChannel, Qt::MiddleButton},
                      ListClickCase{"decoder_right", 1, &TfmMain::lbMDecChan, Qt::RightButton},
                      ListClickCase{"decoder_middle", 1, &TfmMain::lbMDecChan, Qt::MiddleButton},
                      ListClickCase{"record_right", 2, &TfmMain::clbMRec, Qt::RightButton},
                      ListClickCase{"record_middle", 2, &TfmMain::clbMRec, Qt::MiddleButton}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- "Применить" ------------------------------------------------------------------------------

struct ApplyCase {
    const char* name;
    std::function<void()> fault; // a failure the loaders meet
};

// Parameterised over ApplyCase; the order is checked with working loaders and with two kinds of
// loader failure.
class ApplyOrder : public TDecoderPage, public ::testing::WithParamInterface<ApplyCase> {};

// The IQ stream and all sixteen outputs off, DMA stopped, the counters at 0, the loaders, then
// the remembered stream enables back and DMA started again, also when a loader fails.
TEST_P(ApplyOrder, StreamsStopLoadersRunStreamsComeBack) {
    // SameChannels(1, 1000) lets "Применить" pass its checks; outputs 2, 5 and 11 are enabled and
    // the IQ channel's Master is 1.
    Begin();
    SameChannels(1, 1000);
    BoardObj->IQChannel.Master = 1;
    const std::vector<int> on = {2, 5, 11};
    for (int ch = 0; ch < ChannelCount; ++ch)
        BoardObj->DMDChannel[ch].Enable = std::find(on.begin(), on.end(), ch) != on.end() ? 1 : 0;
    for (int ch : on) {
        // Each enabled output is started and stepped once, then the test waits up to 10 s for its
        // reader's IRQCounter to leave 0, so that the later reset to 0 is visible.
        BoardObj->SetDMDChannel(static_cast<std::uint8_t>(ch));
        // Blocks move the reader's ring position away from 0.
        ASSERT_TRUE(SimBoardControl::Step(Dev, ch));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fmMain->DMDRWThreadObj[ch]->IRQCounter != 0; }, 10000));
    }
    // Manual stepping is set again after the warm-up, so no further blocks arrive while
    // "Применить" runs.
    SimBoardControl::SetManualStepping(true);
    // The fault comes after the warm-up so that it does not disturb the start of the outputs.
    GetParam().fault();
    SimBoardControl::ClearLogs();

    fmMain->bMLoadDec->click();
    const std::vector<TEvent> events = Events();
    // Index of the first event named `name` at or after `from`, or events.size() when there is
    // none; a missing call therefore fails the ASSERT_LT that follows.
    auto at = [&](const std::string& name, std::size_t from = 0) {
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].name == name)
                return i;
        return events.size();
    };
    // MasterLoad and MasterStart are searched only after MasterStop, so any earlier occurrence
    // does not count.
    const std::size_t stop = at("MasterStop");
    const std::size_t load = at("MasterLoad", stop);
    const std::size_t start = at("MasterStart", stop);
    ASSERT_LT(stop, events.size());
    ASSERT_FALSE(Exits.exitCode()) << testing::PrintToString(Messages.Texts);
    ASSERT_LT(load, start) << testing::PrintToString(Messages.Texts);
    // MasterStart must be the very last call: no write may follow the restart of DMA.
    ASSERT_EQ(start, events.size() - 1); // DMA restarts last

    // Before the stop: IQ off, then the sixteen outputs off in order.
    std::vector<TEvent> before(events.begin(), events.begin() + static_cast<long>(stop));
    // True for writes to RegIQ or to any of the sixteen output registers RegOutput..RegOutput+15.
    auto stream = [](const TEvent& e) {
        return e.name == "_devoutp" &&
               (e.index == RegIQ || (e.index >= RegOutput && e.index < RegOutput + 16));
    };
    before.erase(std::remove_if(before.begin(), before.end(), [&](const TEvent& e) { return !stream(e); }),
                 before.end());
    // Seventeen writes: one IQ write followed by the sixteen outputs, and each must clear bit
    // 0x10.
    ASSERT_EQ(before.size(), 17u);
    EXPECT_EQ(before[0].index, RegIQ);
    EXPECT_EQ(before[0].value & 0x10u, 0u);
    for (int ch = 0; ch < ChannelCount; ++ch) {
        EXPECT_EQ(before[ch + 1].index, RegOutput + ch);
        EXPECT_EQ(before[ch + 1].value & 0x10u, 0u) << ch;
    }
    // After the loaders, before the restart: IQ back on, the remembered outputs back.
    std::vector<TEvent> after;
    // The re-enables are looked for in the range from MasterStop to MasterLoad.
    for (std::size_t i = stop; i < load; ++i)
        if (stream(events[i]))
            after.push_back(events[i]);
    ASSERT_EQ(after.size(), 17u);
    EXPECT_EQ(after[0].value & 0x10u, 0x10u);
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const bool enabled = std::find(on.begin(), on.end(), ch) != on.end();
        EXPECT_EQ(after[ch + 1].index, RegOutput + ch);
        // Bit 4 (0x10) of each output's write must match whether the output was enabled before,
        // and the record keeps that Enable; for example output 5 gets 1 and output 6 gets 0.
        EXPECT_EQ((after[ch + 1].value >> 4) & 1u, enabled ? 1u : 0u) << ch;
        EXPECT_EQ(BoardObj->DMDChannel[ch].Enable, enabled ? 1 : 0) << ch;
    }
    // Master is restored as well, not only the hardware enable.
    EXPECT_EQ(BoardObj->IQChannel.Master, 1);
    // Every decoder register the loaders wrote lies between the stop and the restart.
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].name == "_devoutp" && events[i].index >= 512) {
            EXPECT_TRUE(i > stop && i < load) << events[i].index;
        }
    // Every reader's IRQCounter is back to 0; the counters are reset even when a loader failed.
    for (auto& reader : fmMain->DMDRWThreadObj)
        EXPECT_EQ(reader->IRQCounter, 0u);
    EXPECT_EQ(fmMain->IQRWThreadObj->IRQCounter, 0u);
    // The watch timers run after "Применить" in every case, a failing loader included.
    EXPECT_TRUE(fmMain->SyncTimer3->Enabled());
    EXPECT_TRUE(fmMain->SyncTimer4->Enabled());
    EXPECT_FALSE(Exits.exitCode());
    StopWatch();
}

// The three cases: all images present; the decoder and RS images missing from the program's
// Firmware folder; and three register writes failing just after the stream stop.
INSTANTIATE_TEST_SUITE_P(
    Loaders, ApplyOrder,
    ::testing::Values(ApplyCase{"Loaded", [] {}},
                      ApplyCase{"DecoderImagesMissing",
                                [] {
                                    // The board is up; the decoder and
                                    // Reed-Solomon images and tables are gone.
                                    const fs::path firmware = fs::path(ExePath()) / "Firmware";
                                    // Removes the Firmware entry itself and recreates it as an
                                    // empty folder.
                                    fs::remove(firmware);
                                    fs::create_directory(firmware);
                                    // Only these four subfolders are linked back from the build's
                                    // Firmware folder, so the board still starts while the decoder
                                    // and RS files are absent.
                                    for (const char* keep : {"FPGA", "DMDPack", "Filter", "RAM"})
                                        fs::create_directory_symlink(
                                            fs::path(VIRELM_BIN_DIR) / "Firmware" / keep, firmware / keep);
                                }},
                      ApplyCase{"RegisterWritesFail",
                                [] {
                                    FaultSpec fault;
                                    fault.call = "_devoutp";
                                    // The first 17 _devoutp calls, the IQ write and the sixteen
                                    // output writes of the stop, succeed; the next three fail.
                                    fault.skip = 17; // the streams' stop passes
                                    fault.times = 3;
                                    SimBoardControl::InjectFault(fault);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::function<void()> set;
    const char* message; // nullptr: any message
};

// Parameterised over RefusalCase; each breaks one check of "Применить".
class ApplyRefusals : public TDecoderPage, public ::testing::WithParamInterface<RefusalCase> {};

// A refused "Применить" touches neither the board nor the timers.
TEST_P(ApplyRefusals, NothingIsSentAndNoTimerStarts) {
    // Channels 9..16 get modulation 4 and clock 0, so a refusal can come only from channels 1..8.
    Begin();
    SameChannels(1, 1000);
    for (int ch = 8; ch < ChannelCount; ++ch) {
        BoardObj->MCModKind[ch] = 4;
        BoardObj->MCClockFreq[ch] = 0;
    }
    GetParam().set();
    fmMain->bMLoadDec->click();
    // Exactly one message box per refusal; a nullptr message accepts any text.
    ASSERT_EQ(Messages.Texts.size(), 1u);
    if (GetParam().message) {
        EXPECT_EQ(Messages.Texts[0], GetParam().message);
    }
    // Calls() being empty means not even a read reached the driver: the checks run before anything
    // is sent to the board.
    EXPECT_TRUE(SimBoardControl::Calls().empty());
    EXPECT_FALSE(fmMain->SyncTimer3->Enabled());
    EXPECT_FALSE(fmMain->SyncTimer4->Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ApplyRefusals,
    ::testing::Values(RefusalCase{"EighthChannelOtherModulation", [] { BoardObj->MCModKind[7] = 3; },
                                  SameModulation.c_str()},
                      RefusalCase{"SecondChannelOtherModulation", [] { BoardObj->MCModKind[1] = 0; },
                                  SameModulation.c_str()},
                      RefusalCase{"NoClock",
                                  [] {
                                      // Every clock of channels 1..8 set to 0; the test expects
                                      // one message but does not check its text.
                                      for (int ch = 0; ch < 8; ++ch)
                                          BoardObj->MCClockFreq[ch] = 0;
                                  },
                                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The decoder is loaded for the fastest of channels 1 to 8: the product-code decoder's rate
// divisor 513 is trunc(60 / (clock x bits per symbol / 1000 + 0.1)) - 1, for QPSK at 2500 kHz
// trunc(60 / 5.1) - 1 = 10 (at channel 1's 1000 kHz it would be 27).
TEST_F(TDecoderPage, TheDecoderGetsTheLargestClockOfChannelsOneToEight) {
    // Channels 2 and 3 at 2500 kHz are the fastest of 1..8. Channel 13 at 9000 kHz would give
    // trunc(60 / 18.1) - 1 = 2 if it counted, so the expected 10 also shows that it is ignored.
    Begin();
    // All eight channels first get QPSK at 100 kHz, and the loop then raises channels 1..4.
    SameChannels(1, 100);
    const double clocks[4] = {1000, 2500, 2500, 800};
    for (int ch = 0; ch < 4; ++ch)
        BoardObj->MCClockFreq[ch] = clocks[ch];
    BoardObj->MCClockFreq[12] = 9000; // channels 9..16 do not count
    fmDEC->DEC.DECKind = 5;
    fmDEC->DEC.TPCH.Kind = 1;
    fmMain->bMLoadDec->click();
    // Collects every write to DecStatus; only the last is checked, since the loader may write
    // there more than once.
    std::vector<std::uint32_t> divisors;
    for (const TEvent& e : Events())
        if (e.name == "_devoutp" && e.index == DecStatus)
            divisors.push_back(e.value);
    ASSERT_FALSE(divisors.empty());
    EXPECT_EQ(divisors.back(), 10u);
    StopWatch();
}

// Modulation 4 on channel 9 and clock 0 on channel 16 would each cause a refusal if they were on
// channels 1..8.
TEST_F(TDecoderPage, ChannelsNineToSixteenDoNotMatter) {
    Begin();
    SameChannels(1, 1000);
    BoardObj->MCModKind[8] = 4;
    BoardObj->MCClockFreq[15] = 0;
    fmMain->bMLoadDec->click();
    // Some other message may appear, but not the modulation refusal.
    EXPECT_TRUE(Messages.Texts.empty() || Messages.Texts[0] != SameModulation);
    // The lamp watch runs, which shows that "Применить" went through.
    EXPECT_TRUE(fmMain->SyncTimer4->Enabled());
    StopWatch();
}

// Config.ini's LoadDecOnStart decides whether startup runs the decoder load, seen from both watch
// timers being enabled or not.
TEST_F(TDecoderPage, LoadDecOnStartLoadsTheChainAtStart) {
    for (bool load : {true, false}) {
        SCOPED_TRACE(load);
        // Written with CRLF line ends in binary mode, so the file keeps exactly those bytes.
        std::ofstream(Folder / "Config.ini", std::ios::binary)
            << "[Demodulator]\r\nLoadDecOnStart=" << (load ? "1" : "0") << "\r\n";
        Start(Dev);
        ASSERT_NE(BoardObj, nullptr);
        EXPECT_EQ(fmMain->SyncTimer4->Enabled(), load);
        EXPECT_EQ(fmMain->SyncTimer3->Enabled(), load);
        StopWatch();
        // The windows are destroyed and the logs cleared so that the second pass starts the
        // program anew.
        DestroyWindows();
        SimBoardControl::ClearLogs();
    }
}

// ---- Watch timers -----------------------------------------------------------------------------

struct LampCase {
    const char* name;
    bool rsOn;
    std::vector<std::uint32_t> dec; // 513 of channels 1..8
    std::vector<std::uint32_t> rs;  // 641 of channels 1..8 (read only while RS is on)
    // One entry per channel 1..8; lamp v is iLedMDecs[v].
    std::vector<bool> lamps;        // iLedMDec1..8
};

// Parameterised over LampCase; only the integral lamps are on (IntSyncConf true, ChSyncConf
// false).
class IntegralLamps : public TDecoderPage, public ::testing::WithParamInterface<LampCase> {};

// One tick reads channels 1..8 in turn. A lamp lights when bit 0 of DecStatus is set and, with RS
// on, also bits 0 and 1 of RsStatus. For example, with RS on, channel 6's 1 and 0x83 give on, and
// channel 7's 1 and 0x82 give off.
TEST_P(IntegralLamps, TheLampsFollowTheDecoderAndWithRsAlsoBothRsFlags) {
    const LampCase& c = GetParam();
    Begin();
    fmOptions->ChSyncConf = false;
    fmOptions->IntSyncConf = true;
    fmRS->RS.RSON = c.rsOn;
    // The queued values are returned one per read, in channel order.
    SimBoardControl::QueueReadValues(DecStatus, c.dec);
    if (c.rsOn)
        SimBoardControl::QueueReadValues(RsStatus, c.rs);
    // Lamp 9 is switched on beforehand; that it is still on after the tick shows the tick does not
    // touch channels 9..16.
    fmMain->iLedMDecs[8]->SetActive(true);
    fmMain->SyncTimer4->OnTimer();
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(fmMain->iLedMDecs[v]->Active(), c.lamps[v]) << v;
    EXPECT_TRUE(fmMain->iLedMDecs[8]->Active()); // channels 9..16 are never set
    // Channel selects 0..7 in order, before each status read.
    std::vector<std::uint32_t> decSelects, rsSelects;
    for (const TEvent& e : Events()) {
        if (e.name == "_devoutp" && e.index == DecSelect)
            decSelects.push_back(e.value);
        if (e.name == "_devoutp" && e.index == RsSelect)
            rsSelects.push_back(e.value);
    }
    // Each select write carries the channel index, so the status read that follows it belongs to
    // that channel.
    EXPECT_EQ(decSelects, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The RS status is selected only while RS is on; otherwise not even a select is written.
    EXPECT_EQ(rsSelects.size(), c.rsOn ? 8u : 0u);
}

// DecoderAlone shows that only bit 0 counts: 0x81 and 3 light their lamps, 0x80 does not.
// WithReedSolomon shows that RsStatus 1, 2 or 0x82 keep a lamp off and that DecStatus 0 does so
// too (channel 5).
INSTANTIATE_TEST_SUITE_P(Rules, IntegralLamps,
                         ::testing::Values(LampCase{"DecoderAlone",
                                                    false,
                                                    {1, 0, 0x81, 0x80, 1, 1, 0, 3},
                                                    {},
                                                    {true, false, true, false, true, true, false, true}},
                                           LampCase{"WithReedSolomon",
                                                    true,
                                                    {1, 1, 1, 1, 0, 1, 1, 1},
                                                    {3, 1, 2, 0, 3, 0x83, 0x82, 0xFF},
                                                    {true, false, false, false, false, true, false, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With only the current-channel lamps on, a tick selects channel 4 on both parts and reads their
// status. DecStatus bit 0 drives iLedMDec, RsStatus bit 0 drives iLedMPrmg and bit 1 drives
// iLedMDRs.
TEST_F(TDecoderPage, CurrentChannelLampsReadTheSelectedChannelsStatus) {
    Begin();
    fmOptions->ChSyncConf = true;
    fmOptions->IntSyncConf = false;
    BoardObj->CurrentChannel = 4;
    // All combinations: two decoder values times four RS values.
    for (std::uint32_t dec : {0u, 1u}) {
        for (std::uint32_t rs : {0u, 1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << dec << " " << rs);
            // Bit 0x80 is set in every value, and the lamps still follow only the low bits.
            SimBoardControl::SetReadValue(DecStatus, dec | 0x80);
            SimBoardControl::SetReadValue(RsStatus, rs | 0x80);
            SimBoardControl::ClearLogs();
            fmMain->SyncTimer4->OnTimer();
            EXPECT_EQ(fmMain->iLedMDec->Active(), dec == 1);
            EXPECT_EQ(fmMain->iLedMPrmg->Active(), (rs & 1) != 0);
            EXPECT_EQ(fmMain->iLedMDRs->Active(), (rs & 2) != 0);
            std::vector<std::pair<std::uint32_t, std::uint32_t>> selects;
            for (const TEvent& e : Events())
                if (e.name == "_devoutp")
                    selects.emplace_back(e.index, e.value);
            ASSERT_GE(selects.size(), 2u);
            // The first output of the tick is the DecSelect of channel 4 and the last is the
            // RsSelect of channel 4.
            EXPECT_EQ(selects.front(), std::make_pair(DecSelect, 4u));
            EXPECT_EQ(selects.back(), std::make_pair(RsSelect, 4u));
        }
    }
}

// The error ratio of the current channel: the 24-bit count of 514..516 (low bytes) over 65536
// for the convolutional decoder, in exponent notation with the window's separator; a kind with
// no ratio clears the box.
TEST_F(TDecoderPage, TheErrorRatioIsShownInExponentNotation) {
    // The separator is set before the program starts, so the window uses ',' in its numbers.
    UseSeparator(',');
    Begin();
    // The box sits in the group "Измерение" below the pages.
    const auto* measure = fmMain->findChild<QGroupBox*>("gbMeasure");
    ASSERT_NE(measure, nullptr);
    EXPECT_TRUE(measure->isAncestorOf(fmMain->edDecErrors));
    EXPECT_EQ(fmMain->edDecErrors->accessibleName(), QString::fromUtf8("Ошибки декодера"));
    fmOptions->ChSyncConf = true;
    fmOptions->IntSyncConf = false;
    // Case 2 shows that 514 is the lowest byte (1 gives 1/65536). In case 3 only 514's low byte
    // 0xFF counts, since 515 and 516 hold 0x100, whose low byte is 0. Case 4 is 0xFFFFFF =
    // 16777215.
    const struct {
        std::uint8_t kind;
        std::uint32_t low, high, top;
        const char* text;
    } cases[] = {
        {0, 0, 0, 0, "0,00E+00"},             // a zero mantissa
        {0, 1, 0, 0, "1,53E-05"},             // 1 / 65536 = 1.5259e-5
        {0, 0x1FF, 0x100, 0x100, "3,89E-03"}, // only the low bytes: 255 / 65536
        {0, 0xFF, 0xFF, 0xFF, "2,56E+02"},    // 16777215 / 65536 = 255.99998
        {9, 5, 0, 0, ""},                     // a kind of no known ratio
    };
    // Kind 0 is the kind the existing comment calls convolutional; kind 9 has no ratio and must
    // empty the box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fmDEC->DEC.DECKind = c.kind;
        SimBoardControl::SetReadValue(514, c.low);
        SimBoardControl::SetReadValue(515, c.high);
        SimBoardControl::SetReadValue(516, c.top);
        // "x" is written before each tick, so an empty result shows that the tick cleared the box
        // rather than left it alone.
        fmMain->edDecErrors->setText("x");
        fmMain->SyncTimer4->OnTimer();
        EXPECT_EQ(fmMain->edDecErrors->text(), QString::fromUtf8(c.text));
    }
}

// Both grids show their selected row in the list's green RGB(192, 220, 192), also while disabled.
TEST_F(TDecoderPage, TheGridsSelectInTheListsGreen) {
    // Both grids start disabled, so the disabled palette group is the one in use. Highlighted text
    // takes the active text colour, so it stays as readable as in the enabled state.
    Begin();
    for (QTableWidget* grid : {fmMain->sgMDecInfo, fmMain->sgRecSize}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_FALSE(grid->isEnabled());
        EXPECT_EQ(grid->palette().color(QPalette::Disabled, QPalette::Highlight), QColor(192, 220, 192));
        EXPECT_EQ(grid->palette().color(QPalette::Disabled, QPalette::HighlightedText),
                  grid->palette().color(QPalette::Active, QPalette::Text));
    }
}

// With both lamp groups off, a tick calls the driver for nothing and leaves the error box
// untouched.
TEST_F(TDecoderPage, WithBothLampGroupsHiddenNoRegisterIsTouched) {
    Begin();
    fmOptions->ChSyncConf = false;
    fmOptions->IntSyncConf = false;
    fmMain->edDecErrors->setText("x");
    fmMain->SyncTimer4->OnTimer();
    EXPECT_TRUE(SimBoardControl::Calls().empty());
    EXPECT_EQ(fmMain->edDecErrors->text(), "x");
}

// dec and rs are the words DecStatus and RsStatus return. By the cases, a word counts as hot when
// its 0x80 bit is clear: 0x80, 0x81 and 0x83 pass, while 0x01, 0x03 and 0 do not.
struct HeatCase {
    const char* name;
    bool decLoaded, rsLoaded;
    std::uint32_t dec, rs; // status words
    std::vector<std::string> warnings;
};

// Parameterised over HeatCase; one overheating tick is run per case.
class Overheating : public TDecoderPage, public ::testing::WithParamInterface<HeatCase> {};

// Only an FPGA with a loaded image is watched; a report switches the watch off.
TEST_P(Overheating, AHotFpgaIsReportedOnceAndTheWatchStops) {
    // A hot FPGA gives one box with its text, and SyncTimer3 is already off when the box shows.
    // The lamp watch SyncTimer4 keeps running either way.
    const HeatCase& c = GetParam();
    Begin();
    BoardObj->DECLoaded = c.decLoaded;
    BoardObj->RSLoaded = c.rsLoaded;
    SimBoardControl::SetReadValue(DecStatus, c.dec);
    SimBoardControl::SetReadValue(RsStatus, c.rs);
    fmMain->SyncTimer3->SetEnabled(true);
    fmMain->SyncTimer4->SetEnabled(true);
    // Probe runs at each message box; offAtBox stays true only if every box found SyncTimer3
    // already disabled.
    bool offAtBox = true;
    Messages.Probe = [&](const std::string&) { offAtBox = offAtBox && !fmMain->SyncTimer3->Enabled(); };
    fmMain->SyncTimer3->OnTimer();
    Messages.Probe = nullptr;
    EXPECT_EQ(Messages.Texts, c.warnings);
    EXPECT_TRUE(offAtBox);
    // The watch stays on exactly when nothing was reported.
    EXPECT_EQ(fmMain->SyncTimer3->Enabled(), c.warnings.empty());
    EXPECT_TRUE(fmMain->SyncTimer4->Enabled());
    StopWatch();
}

// NothingLoaded and RsNotLoaded read words that would count as hot, which shows that an FPGA
// without a loaded image is never reported.
INSTANTIATE_TEST_SUITE_P(Fpgas, Overheating,
                         ::testing::Values(HeatCase{"Normal", true, true, 0x80, 0x80, {}},
                                           HeatCase{"NothingLoaded", false, false, 0, 0, {}},
                                           HeatCase{"DecoderHot", true, true, 0x01, 0x83, {DecHot}},
                                           HeatCase{"RsHot", true, true, 0x81, 0x03, {RsHot}},
                                           HeatCase{"BothHot", true, true, 0, 0, {DecHot, RsHot}},
                                           HeatCase{"RsNotLoaded", true, false, 0x80, 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a board every read gives 0, which would read as two hot FPGAs: no image is on a
// board, so nothing is reported.
TEST_F(TStartup, WithoutABoardNothingIsReportedOverheated) {
    // Started on device 255, the board-less start that the test name and comment describe;
    // BoardObj still exists.
    Start(255);
    ASSERT_NE(BoardObj, nullptr);
    // The click handler is called directly to enable SyncTimer3, as "Применить" does.
    fmMain->bMLoadDecClick();
    ASSERT_TRUE(fmMain->SyncTimer3->Enabled());
    Messages.Texts.clear();
    // The reads here return 0, which would be hot; no report and a running watch show that the
    // loaded flags decide.
    fmMain->SyncTimer3->OnTimer();
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_TRUE(fmMain->SyncTimer3->Enabled());
    fmMain->SyncTimer3->SetEnabled(false);
    fmMain->SyncTimer4->SetEnabled(false);
}

// Without a board nothing is loaded, so "Применить" looks for no image or table: a program folder
// without decoder images loads the chain without a box.
TEST_F(TStartup, WithoutABoardApplyLooksForNoImage) {
    // An empty Firmware folder replaces the link, so any attempt to open an image would fail with
    // a message.
    fs::remove(Folder / "Firmware"); // the link to the built images
    fs::create_directory(Folder / "Firmware");
    Start(255);
    ASSERT_NE(BoardObj, nullptr);
    // "НСК K=7" on QPSK; "TPC-Hamming" on 8PSK, which also takes a modulation table.
    const std::pair<std::uint8_t, std::uint8_t> chains[] = {{0, 1}, {5, 3}};
    // Each chain resets DECLoaded, so the true that follows is set by this click. No message means
    // no image or table was looked for.
    for (const auto& [kind, modulation] : chains) {
        SCOPED_TRACE(int(kind));
        for (std::uint8_t ch = 0; ch < 8; ++ch) {
            BoardObj->MCModKind[ch] = modulation;
            BoardObj->MCClockFreq[ch] = 1000;
        }
        fmDEC->DEC.DECKind = kind;
        fmDEC->DEC.TPCH.Kind = 0;
        // Cleared before each click, so the later check cannot pass on the previous pass's value.
        BoardObj->DECLoaded = false;
        Messages.Texts.clear();
        fmMain->bMLoadDec->click();
        EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
        EXPECT_TRUE(BoardObj->DECLoaded);
    }
    fmMain->SyncTimer3->SetEnabled(false);
    fmMain->SyncTimer4->SetEnabled(false);
}

// ---- Sync lamps against the simulated board's decoder ------------------------------------------

struct SyncCase {
    // One end-to-end case: the simulated board's transmitter, the modulation on channels 1..8, the
    // decoder chain, the two combo boxes, and the lamp states expected after one tick.
    const char* name;
    const char* tx;          // VIRELM_TX of the board
    std::uint8_t modulation; // MCModKind of channels 1..8
    std::function<void()> chain;
    std::uint8_t order, inversion; // "Порядок каналов", "Инверсия спектра"
    bool sync;                     // channel 1's decoder lamp
    bool rsSync;                   // both Reed-Solomon lamps of channel 1
};

// Selects the NSK decoder (DECKind 0) with the given NSK kind.
void Nsk(std::uint8_t kind) {
    fmDEC->DEC.DECKind = 0;
    fmDEC->DEC.NSK.Kind = kind;
}

// Selects the product-code decoder (DECKind 5) with TPCH kind 1.
void Tpch() {
    fmDEC->DEC.DECKind = 5;
    fmDEC->DEC.TPCH.Kind = 1; // (64,57)x(46,39)
}

// Parameterised over SyncCase; each case configures the board's transmitter through VIRELM_TX.
class SyncLamps : public TDecoderPage, public ::testing::WithParamInterface<SyncCase> {};

// "Применить" with the page's order and inversion, then one watch tick: the current channel's
// lamps and the integral lamps show the decoder's sync on the channel whose chain it undoes.
TEST_P(SyncLamps, LampsShowSyncOnlyForTheChainThatUndoesTheTransmitter) {
    const SyncCase& c = GetParam();
    // The variable is set for this test's scope only, and Begin's FromEnvironment reads it when
    // the board starts.
    const TScopedEnv tx("VIRELM_TX", c.tx);
    UseSeparator(',');
    Begin(SimConfig::FromEnvironment());
    for (std::uint8_t ch = 0; ch < 8; ++ch) {
        BoardObj->MCModKind[ch] = c.modulation;
        // The modulation is applied to each channel, not only stored in MCModKind.
        BoardObj->SetKindOFModulation_M(ch);
    }
    BoardObj->CurrentChannel = 0;
    // The chain is reset to the decoder alone, with every descrambler, differential stage,
    // inverter and RS off; c.chain() then adds only what the case needs.
    fmDEC->DEC = TDEC{};
    fmDEC->DEC.DECON_OFF = true;
    fmRS->RS = TRS{};
    fmDECMDescrmbl->MDECDscrmbl.MDECDscrmblON = false;
    fmDECMDescrmbl->DECDiff = fmDECMDescrmbl->DECInvertor = 0;
    fmMRSDescrmbl->MRSDscrmbl.MRSDscrmblON = false;
    fmMRSDescrmbl->RSDiff = fmMRSDescrmbl->RSInvertor = 0;
    // The refresh after the chain change shows the current records in the combo boxes, before the
    // operator's choice overrides them.
    c.chain();
    fmMain->UpdateDecoder();
    // Each box is set and then activated, because only activation writes the choice into fmDEC.
    fmMain->cbMChanOrder->setCurrentIndex(c.order);
    emit fmMain->cbMChanOrder->activated(c.order);
    fmMain->cbMInvSpectr->setCurrentIndex(c.inversion);
    emit fmMain->cbMInvSpectr->activated(c.inversion);
    fmMain->bMLoadDec->click();
    // The watch is stopped at once so that only the explicit ticks below reach the board.
    StopWatch();
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    ASSERT_TRUE(BoardObj->DECLoaded);

    // Both lamp groups on, so one tick sets the current-channel lamps, the integral lamps and the
    // error ratio.
    fmOptions->ChSyncConf = true;
    fmOptions->IntSyncConf = true;
    fmMain->SyncTimer4->OnTimer();
    EXPECT_EQ(fmMain->iLedMDec->Active(), c.sync);
    EXPECT_EQ(fmMain->iLedMPrmg->Active(), c.rsSync);
    EXPECT_EQ(fmMain->iLedMDRs->Active(), c.rsSync);
    // The integral lamp of channel 1 needs the decoder's sync and, while RSON is set, the RS sync
    // as well; ReedSolomonWithoutOuterCode therefore expects it off.
    EXPECT_EQ(fmMain->iLedMDecs[0]->Active(), fmRS->RS.RSON ? c.sync && c.rsSync : c.sync);
    // Exponent notation with the window's separator: one digit, two decimals, a signed exponent.
    // A synchronised decoder counts errors near the channel's raw bit-error rate (QPSK at the
    // board's 12 dB: Q(sqrt(10^1.2)) = 3.4e-5), an unsynchronised one half the bits.
    const QString ratio = fmMain->edDecErrors->text();
    // A regex on the text itself, so the separator and the two-digit exponent are checked exactly.
    EXPECT_TRUE(QRegularExpression("^\\d,\\d\\dE[-+]\\d\\d$").match(ratio).hasMatch()) << ratio.toStdString();
    if (c.sync)
        EXPECT_LT(QString(ratio).replace(',', '.').toDouble(), 1e-3) << ratio.toStdString();
    else
        EXPECT_EQ(ratio, "5,00E-01");
    // Overheating is reported only from a loaded FPGA that is hot: here none.
    fmMain->SyncTimer3->OnTimer();
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

// The mismatch cases differ from their matching cases in one setting only: the NSK kind, the
// channel order or the spectrum inversion. NSK kind 1 syncs on the "dvb-3/4" transmitter but not
// on "k7-1/2".
INSTANTIATE_TEST_SUITE_P(
    Chains, SyncLamps,
    ::testing::Values(SyncCase{"QpskRateHalf", "1:k7-1/2", 1, [] { Nsk(0); }, 0, 0, true, false},
                      SyncCase{"QpskRateMismatch", "1:k7-1/2", 1, [] { Nsk(1); }, 0, 0, false, false},
                      SyncCase{"QpskOrderMismatch", "1:k7-1/2", 1, [] { Nsk(0); }, 1, 0, false, false},
                      SyncCase{"QpskDvbThreeQuarters", "1:dvb-3/4", 1, [] { Nsk(1); }, 0, 0, true, false},
                      SyncCase{"OqpskRateHalf", "1:k7-1/2", 2, [] { Nsk(0); }, 0, 0, true, false},
                      SyncCase{"OqpskInversionMismatch", "1:k7-1/2", 2, [] { Nsk(0); }, 0, 1, false, false},
                      SyncCase{"ProductCode", "1:tpc", 1, Tpch, 0, 0, true, false},
                      SyncCase{"ProductCodeInversionMismatch", "1:tpc", 1, Tpch, 0, 1, false, false},
                      SyncCase{"ReedSolomonDvb", "1:k7-1/2+rs", 1,
                               [] {
                                   Nsk(0);
                                   fmRS->RS.RSON = true;
                                   fmRS->RS.Kind = 2;
                                   fmRS->RS.RS_DVB.Kind = 0; // 204.188
                               },
                               0, 0, true, true},
                      SyncCase{"ReedSolomonWithoutOuterCode", "1:k7-1/2", 1,
                               [] {
                                   Nsk(0);
                                   fmRS->RS.RSON = true;
                                   fmRS->RS.Kind = 2;
                                   fmRS->RS.RS_DVB.Kind = 0;
                               },
                               0, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Renders the page for a look (VIRELM_RENDER_DIR names the folder; skipped without it).
TEST_F(TDecoderPage, RenderPage) {
    // The test is skipped unless VIRELM_RENDER_DIR names the output folder.
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    Begin();
    fmDEC->DEC.DECON_OFF = true;
    fmDEC->DEC.DECKind = 5;
    fmDEC->DEC.TPCH.Kind = 2;
    fmDECMDescrmbl->DECDiff = 1;
    fmDECMDescrmbl->MDECDscrmbl.MDECDscrmblON = true;
    fmRS->RS.RSON = true;
    fmRS->RS.RS_IESS = {204, 188, 1, 2, 0};
    fmMain->UpdateDecoder();
    // Row 4 is selected through the list's click handler, so the grid shows the same selection.
    fmMain->clbMDec->setCurrentRow(4);
    fmMain->clbMDecClick();
    fmMain->edDecErrors->setText("1,23E-04");
    // The 50 ms wait gives the window time to paint before it is grabbed.
    QTest::qWait(50);
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    // The file name carries QT_SCALE_FACTOR, or "1" when it is unset, so images taken at different
    // scales are saved side by side.
    EXPECT_TRUE(fmMain->grab().save(QString::fromStdString(std::string(dir) + "/decoder-" + scale + ".png")));
    fmMain->MainPageControl->setCurrentIndex(0);
    QTest::qWait(50);
    EXPECT_TRUE(fmMain->grab().save(QString::fromStdString(std::string(dir) + "/demod-" + scale + ".png")));
}

} // namespace
