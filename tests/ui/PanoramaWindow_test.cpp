// The panorama window on the simulated board: the wideband capture it takes and gives back, the
// fine tab's band gate, its retuning of the current channel and the return to the coarse tab,
// the set buttons whose values apply only at the close, the entries and the persisted settings.
#include "AppWindows.h"
#include "DisplayWindow.h"
#include "MainGlobals.h"
#include "NoOpenPause.h"
#include "ScopePlot.h"
#include "StartupFixture.h"
#include "board/DemodMath.h"
#include "board/DemodRegisters.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "fmPanorama.h"
#include "fmSpectr.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

using virelm::sim::RegisterWrite;
using virelm::sim::SimBoardControl;
using namespace demodreg;

namespace {

const std::string TooWide =
    "Выделенная полоса на графике в режиме \"Грубо\" превышает 1400 КГц. Для перехода в "
    "режим точно необходимо уменьшить полосу!";
const std::string TooNarrow =
    "Выделенная полоса на графике в режиме \"Грубо\" меньше 100 КГц. Для перехода в "
    "режим точно необходимо увеличить полосу!";
const std::string ClockRange = "Тактовая частота превышает диапазон возможных частот!";
const std::string NotReal = "Параметр - вещественное число";
const std::string BandOffRange = "Середина выделенной полосы на графике в режиме \"Грубо\" лежит вне "
                                 "диапазона несущих частот. Для перехода в режим точно необходимо сместить "
                                 "полосу!";
const std::string CarrRange = "Несущая частота выходит за диапазон возможных частот!";

constexpr std::uint8_t Ch = 2;
constexpr double Centre = 1000000;     // converter centre, kHz
constexpr double OwnCarrier = 1010000; // the channel's carrier before the window opens, kHz
constexpr double OwnClock = 500;       // and its clock, kHz

// Writes of one register, oldest first.
std::vector<std::uint32_t> WritesTo(std::uint32_t index) {
    std::vector<std::uint32_t> out;
    for (const RegisterWrite& w : SimBoardControl::Writes())
        if (w.index == index)
            out.push_back(w.value);
    return out;
}

// Format bits (29..30) of the last capture-control word.
int LastCaptureFormat() {
    const auto words = WritesTo(RegIQ);
    return words.empty() ? -1 : static_cast<int>((words.back() >> 29) & 3);
}

class TPanorama : public TStartup {
  protected:

    // Board mode, input mode `mode`, channel Ch current with its own carrier and clock; no block
    // arrives unless a test makes one.
    void StartBoard(std::uint8_t mode = 0, double centre = Centre, double carrier = OwnCarrier,
                    const virelm::sim::SimConfig& config = virelm::sim::SimConfig::Defaults()) {
        Start(0, config);
        ASSERT_FALSE(Exits.exitCode());
        ASSERT_NE(BoardObj, nullptr);
        StopPolling();
        SimBoardControl::SetManualStepping(true);
        TVirelHWClass& board = *BoardObj;
        board.DemMode = mode;
        board.CentralFreq = centre;
        board.CurrentChannel = Ch;
        board.MCCarrFreq[Ch] = carrier;
        board.MCClockFreq[Ch] = OwnClock;
        board.SetCarrierFreq_M(Ch);
        board.SetClockFreq_M(Ch);
        SimBoardControl::ClearLogs();
        Messages.Texts.clear();
    }
    void Open() {
        fmPanorama->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(fmPanorama->isVisible());
    }
    // Opens the window in input mode `mode` with the central frequency `centre`; the channel's
    // carrier is `carrier` (it is not sent to the board).
    void OpenInMode(std::uint8_t mode, double centre, double carrier) {
        BoardObj->DemMode = mode;
        BoardObj->CentralFreq = centre;
        BoardObj->MCCarrFreq[Ch] = carrier;
        Open();
    }
    // The coarse plot's visible X range, as a zoom would leave it.
    static void View(double lo, double hi) { fmPanorama->iXYPlotHard->XAxis().SetCurrentRange(lo, hi); }
    static void Tab(int index) { fmPanorama->pgPan->setCurrentIndex(index); }

    TNoOpenPause NoPause;
};

// Opening and closing ---------------------------------------------------------------------------

TEST_F(TPanorama, OpeningTakesTheWidebandCaptureAndTunesTheConverter) {
    StartBoard();
    TVirelHWClass& board = *BoardObj;
    // The channels' own tracking: on for even channels, clock tracking off for odd ones.
    for (int ch = 0; ch < 16; ++ch) {
        board.MCClockFreqMon[ch] = ch % 2;
        board.MCCarrMon[ch] = 0;
    }
    Open();
    EXPECT_EQ(board.IQBufSize, 0); // 131072-byte IQ blocks on generation 3
    EXPECT_EQ(board.IQChannel.Master, 1);
    EXPECT_EQ(board.IQChannel.StartStop, 1);
    EXPECT_EQ(board.IQChannel.Format, 2);
    EXPECT_TRUE(fmMain->IQRWThreadObj->PanoramaGo);
    EXPECT_FALSE(fmMain->IQRWThreadObj->PanoramaGoP);
    EXPECT_TRUE(fmPanorama->TimerRefresh->isActive());
    EXPECT_FALSE(fmPanorama->TimerRefresh_T->isActive());
    EXPECT_EQ(fmPanorama->pgPan->currentIndex(), 0);
    EXPECT_EQ(fmPanorama->CentrFreq, Centre);
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(board.MCClockFreqMon[ch], 1) << ch;
        EXPECT_EQ(board.MCCarrMon[ch], 1) << ch;
    }
    // Behind the L-band converter the converter is tuned to the centre, in Hz.
    const auto calls = SimBoardControl::Calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const auto& c) {
        return c.name == "SetCarrierMulti" && c.arguments.find("1000000000") != std::string::npos;
    }));
    // The first timer tick sends the capture record.
    SimBoardControl::ClearLogs();
    fmPanorama->TimerRefresh->OnTimer();
    EXPECT_EQ(LastCaptureFormat(), 2);

    fmPanorama->close();
    EXPECT_EQ(board.IQChannel.Master, 0);
    EXPECT_EQ(board.IQChannel.StartStop, 0);
    EXPECT_EQ(board.IQChannel.Format, 0);
    EXPECT_FALSE(fmMain->IQRWThreadObj->PanoramaGo);
    EXPECT_FALSE(fmPanorama->TimerRefresh->isActive());
    EXPECT_EQ(board.MCCarrFreq[Ch], OwnCarrier);
    EXPECT_EQ(board.MCClockFreq[Ch], OwnClock);
    EXPECT_EQ(board.IQBufSize, 6);
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(board.MCClockFreqMon[ch], ch % 2) << ch;
        EXPECT_EQ(board.MCCarrMon[ch], 0) << ch;
    }
}

TEST_F(TPanorama, IfModesLeaveTheConverterAlone) {
    StartBoard(1, 140000, 140000);
    Open();
    EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 0u);
    EXPECT_EQ(fmPanorama->K_PCH, 1);
    fmPanorama->close();
    BoardObj->DemMode = 2;
    BoardObj->CentralFreq = 70000;
    SimBoardControl::ClearLogs();
    Open();
    EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 0u);
    EXPECT_EQ(fmPanorama->K_PCH, 2);
}

// The fine tab -------------------------------------------------------------------------------------

TEST_F(TPanorama, FineTabRetunesTheChannelAndTheCloseRestoresIt) {
    StartBoard();
    Open();
    View(1000000, 1001000);
    SimBoardControl::ClearLogs();
    Tab(1);
    TVirelHWClass& board = *BoardObj;
    EXPECT_TRUE(Messages.Texts.empty());
    EXPECT_EQ(fmPanorama->pgPan->currentIndex(), 1);
    // The channel's carrier in the middle of the band, its clock the band's width.
    EXPECT_EQ(board.MCCarrFreq[Ch], 1000500);
    EXPECT_EQ(board.MCClockFreq[Ch], 1000);
    const auto carrierWords = WritesTo(RegCarrier + Ch);
    ASSERT_FALSE(carrierWords.empty());
    EXPECT_EQ(carrierWords.back(), demod::CarrierWord(1000500, Centre));
    EXPECT_FALSE(WritesTo(RegClock + Ch).empty());
    // The channel's baseband is captured instead of the wideband stream.
    EXPECT_EQ(LastCaptureFormat(), 1);
    EXPECT_FALSE(fmMain->IQRWThreadObj->PanoramaGo);
    EXPECT_TRUE(fmMain->IQRWThreadObj->PanoramaGoP);
    EXPECT_FALSE(fmPanorama->TimerRefresh->isActive());
    EXPECT_TRUE(fmPanorama->TimerRefresh_T->isActive());
    EXPECT_EQ(fmPanorama->TimerRefresh_T->interval(), 100);
    EXPECT_FALSE(fmPanorama->cbSpeed->isEnabled());

    // Back: the converter is tuned to the centre again, the wideband capture returns; the channel
    // keeps the band's values meanwhile.
    SimBoardControl::ClearLogs();
    Tab(0);
    EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 1u);
    EXPECT_EQ(LastCaptureFormat(), 2);
    EXPECT_TRUE(fmMain->IQRWThreadObj->PanoramaGo);
    EXPECT_FALSE(fmMain->IQRWThreadObj->PanoramaGoP);
    EXPECT_TRUE(fmPanorama->TimerRefresh->isActive());
    EXPECT_FALSE(fmPanorama->TimerRefresh_T->isActive());
    EXPECT_TRUE(fmPanorama->cbSpeed->isEnabled());
    EXPECT_EQ(board.MCCarrFreq[Ch], 1000500);

    // Closing without a set button: the channel's own values, written to the board.
    SimBoardControl::ClearLogs();
    fmPanorama->close();
    EXPECT_EQ(board.MCCarrFreq[Ch], OwnCarrier);
    EXPECT_EQ(board.MCClockFreq[Ch], OwnClock);
    const auto restored = WritesTo(RegCarrier + Ch);
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(restored.back(), demod::CarrierWord(OwnCarrier, Centre));
}

TEST_F(TPanorama, ClosingOnTheFineTabRestoresTheChannel) {
    StartBoard();
    Open();
    View(1005000, 1005400);
    Tab(1);
    ASSERT_EQ(BoardObj->MCClockFreq[Ch], 400);
    fmPanorama->close();
    EXPECT_EQ(BoardObj->MCCarrFreq[Ch], OwnCarrier);
    EXPECT_EQ(BoardObj->MCClockFreq[Ch], OwnClock);
    EXPECT_FALSE(fmMain->IQRWThreadObj->PanoramaGoP);
    EXPECT_FALSE(fmPanorama->TimerRefresh_T->isActive());
    // The next opening starts on the coarse tab.
    Open();
    EXPECT_EQ(fmPanorama->pgPan->currentIndex(), 0);
    EXPECT_EQ(BoardObj->IQChannel.Format, 2);
}

TEST_F(TPanorama, OpeningTheSpectrumOnTheFineTabRestoresTheChannelFirst) {
    StartBoard();
    Open();
    View(1000000, 1001000);
    Tab(1);
    ASSERT_EQ(BoardObj->MCClockFreq[Ch], 1000);
    fmSpectr->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(fmPanorama->isVisible());
    EXPECT_EQ(BoardObj->MCCarrFreq[Ch], OwnCarrier);
    EXPECT_EQ(BoardObj->MCClockFreq[Ch], OwnClock);
    EXPECT_FALSE(fmMain->IQRWThreadObj->PanoramaGoP);
    EXPECT_FALSE(fmPanorama->TimerRefresh_T->isActive());
    // The spectrum captures the channel's baseband with its own clock.
    EXPECT_EQ(BoardObj->IQChannel.Format, 1);
    fmSpectr->close();
}

TEST_F(TPanorama, TheChannelTunedIsRestoredEvenAfterTheCurrentChannelChanged) {
    StartBoard();
    TVirelHWClass& board = *BoardObj;
    board.MCCarrFreq[5] = 990000;
    board.MCClockFreq[5] = 300;
    Open();
    View(1000000, 1001000);
    Tab(1);
    Tab(0);
    // The operator picks another channel in the main window while the panorama is open.
    board.CurrentChannel = 5;
    SimBoardControl::ClearLogs();
    fmPanorama->close();
    EXPECT_EQ(board.MCCarrFreq[Ch], OwnCarrier);
    EXPECT_EQ(board.MCClockFreq[Ch], OwnClock);
    EXPECT_EQ(board.MCCarrFreq[5], 990000);
    EXPECT_EQ(board.MCClockFreq[5], 300);
    EXPECT_TRUE(WritesTo(RegCarrier + 5).empty());
}

struct TGateCase {
    const char* Name;
    double Width;        // kHz
    const char* Warning; // nullptr: accepted
};

TEST_F(TPanorama, FineTabGateOn100To1400KHz) {
    StartBoard();
    Open();
    const TGateCase cases[] = {{"99.9", 99.9, TooNarrow.c_str()},
                               {"100", 100, nullptr},
                               {"1400", 1400, nullptr},
                               {"1400.1", 1400.1, TooWide.c_str()},
                               {"72 MHz", 72000, TooWide.c_str()}};
    for (const TGateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        View(1000000, 1000000 + c.Width);
        Messages.Texts.clear();
        SimBoardControl::ClearLogs();
        Tab(1);
        if (c.Warning == nullptr) {
            EXPECT_TRUE(Messages.Texts.empty());
            EXPECT_EQ(fmPanorama->pgPan->currentIndex(), 1);
            EXPECT_EQ(BoardObj->MCClockFreq[Ch], c.Width);
            Tab(0);
            continue;
        }
        // Refused: the coarse tab keeps running unchanged, nothing reaches the channel.
        EXPECT_EQ(Messages.Texts, std::vector<std::string>{c.Warning});
        EXPECT_EQ(fmPanorama->pgPan->currentIndex(), 0);
        EXPECT_TRUE(fmPanorama->TimerRefresh->isActive());
        EXPECT_FALSE(fmPanorama->TimerRefresh_T->isActive());
        EXPECT_TRUE(fmMain->IQRWThreadObj->PanoramaGo);
        EXPECT_TRUE(WritesTo(RegCarrier + Ch).empty());
        EXPECT_TRUE(WritesTo(RegIQ).empty());
    }
}

TEST_F(TPanorama, FineBandOutsideTheCarrierRangeIsRefused) {
    struct {
        const char* name;
        std::uint8_t mode;
        double centre, lo;
    } const cases[] = {
        {"IF 140 below 104000", 1, 140000, 100000},
        // Behind the converter a channel reaches 36 MHz either side of its centre: a view panned
        // beyond the wideband data is refused although the converter's range holds it.
        {"L-band 100 MHz off the centre", 0, Centre, Centre + 100000},
    };
    StartBoard();
    TVirelHWClass& board = *BoardObj;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenInMode(c.mode, c.centre, c.centre);
        View(c.lo, c.lo + 1000);
        Messages.Texts.clear();
        SimBoardControl::ClearLogs();
        Tab(1);
        EXPECT_EQ(Messages.Texts, std::vector<std::string>{BandOffRange});
        EXPECT_EQ(fmPanorama->pgPan->currentIndex(), 0);
        EXPECT_EQ(board.MCCarrFreq[Ch], c.centre);
        EXPECT_TRUE(WritesTo(RegCarrier + Ch).empty());
        fmPanorama->close();
    }
}

// Set buttons ------------------------------------------------------------------------------------

TEST_F(TPanorama, CoarseCursorsApplyOnlyAtTheClose) {
    StartBoard();
    Open();
    fmPanorama->sbHardCursors->setChecked(true);
    fmPanorama->pmCarrMarker->trigger();
    TSLScope* plot = fmPanorama->iXYPlotHard;
    ASSERT_TRUE(plot->Cursor(0).Visible());
    // Cursor 1 left of cursor 0: the pair is taken in order.
    plot->Cursor(0).SetPositionX(1006000);
    plot->Cursor(1).SetPositionX(1005000);
    SimBoardControl::ClearLogs();
    fmPanorama->bSetting->click();
    EXPECT_TRUE(Messages.Texts.empty());
    EXPECT_TRUE(fmPanorama->Setted);
    EXPECT_EQ(fmPanorama->CarrFreq, 1005500);
    EXPECT_EQ(fmPanorama->ClockFreq, 1000);
    EXPECT_TRUE(WritesTo(RegCarrier + Ch).empty());
    EXPECT_EQ(BoardObj->MCCarrFreq[Ch], OwnCarrier);

    fmPanorama->close();
    EXPECT_EQ(BoardObj->MCCarrFreq[Ch], 1005500);
    EXPECT_EQ(BoardObj->MCClockFreq[Ch], 1000);
    const auto words = WritesTo(RegCarrier + Ch);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.back(), demod::CarrierWord(1005500, Centre));
}

TEST_F(TPanorama, OutOfRangeCursorsSetNothing) {
    struct {
        const char* name;
        std::uint8_t mode;
        double centre, x0, x1;
        const std::string& text;
    } const cases[] = {
        {"1 kHz apart: clock below 2.9", 0, Centre, 1000000, 1000001, ClockRange},
        {"IF 70 carrier below 47000", 2, 70000, 46700, 46800, CarrRange},
    };
    StartBoard();
    TVirelHWClass& board = *BoardObj;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenInMode(c.mode, c.centre, OwnCarrier);
        fmPanorama->sbHardCursors->setChecked(true);
        fmPanorama->pmCarrMarker->trigger();
        TSLScope* plot = fmPanorama->iXYPlotHard;
        plot->Cursor(0).SetPositionX(c.x0);
        plot->Cursor(1).SetPositionX(c.x1);
        Messages.Texts.clear();
        fmPanorama->bSetting->click();
        EXPECT_EQ(Messages.Texts, std::vector<std::string>{c.text});
        EXPECT_FALSE(fmPanorama->Setted);
        // Without the set values the close restores the channel (no fallback clock of 1000 kHz).
        fmPanorama->close();
        EXPECT_EQ(board.MCCarrFreq[Ch], OwnCarrier);
        EXPECT_EQ(board.MCClockFreq[Ch], OwnClock);
    }
}

TEST_F(TPanorama, CursorButtonMarkerPanelAndSearchRange) {
    StartBoard();
    Open();
    // Down: the choice between two cursors and the marker pops up.
    fmPanorama->sbHardCursors->click();
    EXPECT_TRUE(fmPanorama->pmMarker->isVisible());
    fmPanorama->pmMarker->hide();
    fmPanorama->pmClockMarker->trigger();
    EXPECT_EQ(fmPanorama->PanHEx.CursorStyle, 1);
    EXPECT_TRUE(fmPanorama->mrkObj->isVisible());

    // The right button alone on the marker: the search panel with the visible span as its range.
    View(1000000, 1010000.7);
    ASSERT_TRUE(fmPanorama->PanHEx.OnMrkObjMouseDown);
    EXPECT_FALSE(fmPanorama->PanHEx.OnMrkObjMouseDown(Qt::LeftButton, ssLeft));
    EXPECT_FALSE(fmPanorama->pnlMarkOpt->isVisible());
    EXPECT_TRUE(fmPanorama->PanHEx.OnMrkObjMouseDown(Qt::RightButton, ssRight));
    EXPECT_TRUE(fmPanorama->pnlMarkOpt->isVisible());
    EXPECT_EQ(fmPanorama->seMrkFndRange->value(), 10000);
    // A zoom to a narrower span cuts the range to it.
    fmPanorama->sbHardZoomIn->click();
    EXPECT_EQ(fmPanorama->seMrkFndRange->value(), 5000);

    // Up: marker, cursors and panel hidden.
    fmPanorama->sbHardCursors->click();
    EXPECT_EQ(fmPanorama->PanHEx.CursorStyle, 0);
    EXPECT_FALSE(fmPanorama->mrkObj->isVisible());
    EXPECT_FALSE(fmPanorama->pnlMarkOpt->isVisible());
    EXPECT_FALSE(fmPanorama->iXYPlotHard->Cursor(0).Visible());
}

TEST_F(TPanorama, SetButtonWithoutTwoCursorsDoesNothing) {
    StartBoard();
    Open();
    fmPanorama->bSetting->click();
    EXPECT_FALSE(fmPanorama->Setted);
    EXPECT_TRUE(Messages.Texts.empty());
}

TEST_F(TPanorama, FineCursorsSetTheChannelAtTheClose) {
    StartBoard();
    Open();
    View(1000000, 1001000);
    Tab(1);
    TSLScope* plot = fmPanorama->iXYPlotSoft;
    plot->XAxis().SetCurrentRange(1000000, 1001000);
    fmPanorama->sbSoftCursors->click();
    ASSERT_TRUE(plot->Cursor(0).Visible());
    // The cursors appear at the middle of the view plus and minus a tenth of its width.
    EXPECT_NEAR(plot->Cursor(0).PositionX(), 1000400, 1);
    EXPECT_NEAR(plot->Cursor(1).PositionX(), 1000600, 1);
    plot->Cursor(0).SetPositionX(1000700.25);
    plot->Cursor(1).SetPositionX(1000100.75);
    fmPanorama->bSettingP->click();
    EXPECT_TRUE(Messages.Texts.empty());
    EXPECT_EQ(fmPanorama->CarrFreq, 1000400.5);
    EXPECT_EQ(fmPanorama->ClockFreq, 599.5);
    // Hidden cursors set nothing, wherever they were left.
    fmPanorama->sbSoftCursors->click();
    ASSERT_FALSE(plot->Cursor(0).Visible());
    plot->Cursor(0).SetPositionX(1000200);
    plot->Cursor(1).SetPositionX(1000300);
    fmPanorama->bSettingP->click();
    EXPECT_EQ(fmPanorama->CarrFreq, 1000400.5);
    EXPECT_EQ(fmPanorama->ClockFreq, 599.5);
    fmPanorama->close();
    EXPECT_EQ(BoardObj->MCCarrFreq[Ch], 1000400.5);
    EXPECT_EQ(BoardObj->MCClockFreq[Ch], 599.5);
}

// Entries and settings ---------------------------------------------------------------------------

void Enter(QLineEdit* box, const QString& text) {
    box->clear();
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(box, Qt::Key_Return);
}

TEST_F(TPanorama, ViewBandHeldTo1To72AndBadTextKeepsIt) {
    UseSeparator(U',');
    StartBoard();
    Open();
    QLineEdit* box = fmPanorama->edViewBand;
    struct {
        const char* typed;
        double band;
        const char* shown;
    } const cases[] = {{"0", 1, "1"}, {"100", 72, "72"}, {"12,5", 12.5, "12,5"}, {"1", 1, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(box, c.typed);
        EXPECT_EQ(fmPanorama->ViewBand, c.band);
        EXPECT_EQ(box->text(), QString(c.shown));
    }
    EXPECT_TRUE(Messages.Texts.empty());
    // A point is not this locale's separator: refused at the key, the band stays.
    Enter(box, "2.5");
    EXPECT_EQ(fmPanorama->ViewBand, 25);
    Messages.Texts.clear();
    Enter(box, "");
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{NotReal});
    EXPECT_EQ(fmPanorama->ViewBand, 25);
    EXPECT_EQ(box->text(), QString("25"));
}

TEST_F(TPanorama, ReferenceTakesMinusAndSeparator) {
    UseSeparator(U',');
    StartBoard();
    Open();
    Enter(fmPanorama->edOpora, "-12,5");
    EXPECT_EQ(fmPanorama->Reference, -12.5f);
    EXPECT_EQ(fmPanorama->Opora, -12.5f);
    Enter(fmPanorama->edOpora, ",");
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{NotReal});
    EXPECT_EQ(fmPanorama->Opora, -12.5f);
    // On the fine tab the entry is the fine reference; the persisted one keeps the coarse value.
    View(1000000, 1001000);
    Tab(1);
    EXPECT_EQ(fmPanorama->edOpora->text(), QString("0"));
    Enter(fmPanorama->edOpora, "3");
    EXPECT_EQ(fmPanorama->Reference_T, 3.0f);
    EXPECT_EQ(fmPanorama->Opora, -12.5f);
}

TEST_F(TPanorama, AveragingEntryPerTab) {
    StartBoard();
    Open();
    Enter(fmPanorama->edUsred, "1000");
    EXPECT_EQ(fmPanorama->UsredNew, 256);
    EXPECT_EQ(fmPanorama->edUsred->text(), QString("256"));
    View(1000000, 1001000);
    Tab(1);
    EXPECT_EQ(fmPanorama->edUsred->text(), QString("8"));
    Enter(fmPanorama->edUsred, "0");
    EXPECT_EQ(fmPanorama->UsredNew_T, 1);
    EXPECT_EQ(fmPanorama->UsredNew, 256);
}

TEST_F(TPanorama, SpeedChoiceSetsTheTimer) {
    StartBoard();
    Open();
    const int expected[] = {700, 500, 200};
    for (int item = 0; item < 3; ++item) {
        fmPanorama->cbSpeed->setCurrentIndex(item);
        emit fmPanorama->cbSpeed->activated(item);
        EXPECT_EQ(fmPanorama->TimerRefresh->interval(), expected[item]);
        EXPECT_EQ(fmPanorama->RefSpeed, item);
    }
}

TEST_F(TPanorama, PersistedValuesAppliedAtTheFirstShowOnly) {
    std::ofstream(Folder / "Config.ini", std::ios::binary)
        << "[Decoder]\r\nRefSpeed=2\r\nViewBand=10\r\nUsredNew=16\r\nOpora=-7\r\n";
    StartBoard();
    EXPECT_EQ(fmPanorama->RefSpeed, 2);
    Open();
    EXPECT_EQ(fmPanorama->cbSpeed->currentIndex(), 2);
    EXPECT_EQ(fmPanorama->TimerRefresh->interval(), 200);
    EXPECT_EQ(fmPanorama->edViewBand->text(), QString("10"));
    EXPECT_EQ(fmPanorama->edUsred->text(), QString("16"));
    EXPECT_EQ(fmPanorama->Reference, -7.0f);
    fmPanorama->close();
    // Later openings keep what the operator set.
    fmPanorama->RefSpeed = 0;
    Open();
    EXPECT_EQ(fmPanorama->cbSpeed->currentIndex(), 2);
}

TEST_F(TPanorama, PersistedValuesOutOfRangeAreHeld) {
    StartBoard();
    fmPanorama->RefSpeed = 9;
    fmPanorama->UsredNew = 0;
    fmPanorama->ViewBand = 500;
    fmPanorama->Opora = std::nanf("");
    Open();
    EXPECT_EQ(fmPanorama->cbSpeed->currentIndex(), 0);
    EXPECT_EQ(fmPanorama->TimerRefresh->interval(), 700);
    EXPECT_EQ(fmPanorama->edUsred->text(), QString("1"));
    EXPECT_EQ(fmPanorama->ViewBand, 72);
    EXPECT_EQ(fmPanorama->edViewBand->text(), QString("72"));
    EXPECT_EQ(fmPanorama->Reference, 0.0f);
}

TEST_F(TPanorama, InputModeChangeResetsTheViewAtTheNextOpening) {
    StartBoard();
    Open();
    View(1000000, 1001000);
    fmPanorama->close();
    Open();
    EXPECT_TRUE(fmPanorama->iXYPlotHard->XAxis().Zoomed());
    fmPanorama->close();
    fmPanorama->NeedUpdate = true; // as the options window leaves it after an input-mode change
    Open();
    EXPECT_FALSE(fmPanorama->iXYPlotHard->XAxis().Zoomed());
    EXPECT_FALSE(fmPanorama->NeedUpdate);
}

// Blocks -------------------------------------------------------------------------------------------

// A wideband block with one line at an ADC frequency (kHz).
std::vector<std::int16_t> WidebandBlock(double adcKHz) {
    std::vector<std::int16_t> block(32768);
    const double rate = 186666.666666667;
    for (std::size_t n = 0; n < block.size(); ++n)
        block[n] = static_cast<std::int16_t>(std::lround(5000 * std::cos(2 * M_PI * adcKHz * n / rate)));
    return block;
}

TEST_F(TPanorama, LineDrawnAtItsFrequencyAndTheMarkerSnapsToIt) {
    StartBoard();
    Open();
    // A signal 12345 kHz above the centre reaches the ADC 12345 kHz above a quarter of its rate.
    const auto block = WidebandBlock(186666.666666667 / 4 + 12345);
    fmPanorama->FFT(block.data(), 65536);
    ASSERT_EQ(fmPanorama->CoarseSpectra(), 1u);
    const TScopeExCtrl& ex = fmPanorama->PanHEx;
    ASSERT_GT(ex.BuffSz, 12000);
    const auto peak = std::max_element(ex.YBuff.begin(), ex.YBuff.begin() + ex.BuffSz) - ex.YBuff.begin();
    EXPECT_NEAR(ex.XBuff[peak], Centre + 12345, 3);
    EXPECT_EQ(fmPanorama->iXYPlotHard->Count(), static_cast<std::size_t>(ex.BuffSz));

    // The marker, put 3 MHz off in a 20 MHz view, jumps to the line within its search range.
    View(Centre, Centre + 20000);
    fmPanorama->sbHardCursors->setChecked(true);
    fmPanorama->pmClockMarker->trigger();
    ASSERT_EQ(fmPanorama->PanHEx.CursorStyle, 1);
    fmPanorama->PanHEx.mrkMoveTo(Centre + 9345);
    fmPanorama->PanHEx.mrkTmrEvnt();
    fmPanorama->seMrkFndRange->setValue(8000);
    fmPanorama->PanHEx.mrkTmrEvnt();
    const double perPixel = 20000.0 / fmPanorama->iXYPlotHard->DataView().width();
    EXPECT_NEAR(fmPanorama->PanHEx.Cursor0PositionX, Centre + 12345, 2 * perPixel + 3);

    // With the snap button down a range change leaves the marker; releasing a drag snaps it.
    fmPanorama->btnMarkiAdj->setChecked(true);
    fmPanorama->PanHEx.mrkMoveTo(Centre + 9345);
    fmPanorama->PanHEx.mrkTmrEvnt();
    fmPanorama->seMrkFndRange->setValue(9000);
    fmPanorama->PanHEx.mrkTmrEvnt();
    EXPECT_NEAR(fmPanorama->PanHEx.Cursor0PositionX, Centre + 9345, 2 * perPixel);
    fmPanorama->PanHEx.OnMrkObjMouseUp();
    fmPanorama->PanHEx.mrkTmrEvnt();
    EXPECT_NEAR(fmPanorama->PanHEx.Cursor0PositionX, Centre + 12345, 2 * perPixel + 3);
}

TEST_F(TPanorama, ShortOrMisplacedBlocksAreDropped) {
    StartBoard();
    Open();
    const auto block = WidebandBlock(50000);
    fmPanorama->FFT(block.data(), 65535);
    EXPECT_EQ(fmPanorama->CoarseSpectra(), 0u);
    // A baseband block on the coarse tab is not the fine view's.
    fmPanorama->FFT_T(block.data(), 65536, 2000);
    EXPECT_EQ(fmPanorama->FineSpectra(), 0u);
    View(1000000, 1001000);
    Tab(1);
    // And a wideband block that was on its way when the tab changed is not the coarse view's.
    fmPanorama->FFT(block.data(), 65536);
    EXPECT_EQ(fmPanorama->CoarseSpectra(), 0u);
    fmPanorama->FFT_T(block.data(), 100, 2000);
    EXPECT_EQ(fmPanorama->FineSpectra(), 0u);
    fmPanorama->FFT_T(block.data(), 65536, 2000);
    EXPECT_EQ(fmPanorama->FineSpectra(), 1u);
    EXPECT_EQ(fmPanorama->iXYPlotSoft->Count(), 4096u);
    EXPECT_DOUBLE_EQ(fmPanorama->iXYPlotSoft->XData(0), 1000000);
}

TEST_F(TPanorama, FineRebuildWithAShortBlockReadsNothing) {
    StartBoard();
    Open();
    View(1000000, 1001000);
    Tab(1);
    Enter(fmPanorama->edUsred, "4");
    ASSERT_TRUE(fmPanorama->NewFFT_T);
    std::vector<std::int16_t> small(2 * 100);
    fmPanorama->FFT_T(small.data(), static_cast<std::uint32_t>(small.size() * 2), 2000);
    fmPanorama->FFT_T(small.data(), static_cast<std::uint32_t>(small.size() * 2), 2000);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Недостаточный размер буфера"});
    EXPECT_EQ(fmPanorama->FineSpectra(), 0u);
    EXPECT_TRUE(fmPanorama->TimerRefresh_T->isActive());
    std::vector<std::int16_t> full(2 * 8192);
    fmPanorama->FFT_T(full.data(), static_cast<std::uint32_t>(full.size() * 2), 2000);
    EXPECT_EQ(fmPanorama->FineSpectra(), 1u);
    EXPECT_FALSE(fmPanorama->NewFFT_T);
}

// Mean level of the plot's points with X in lo..hi, dB.
double MeanLevel(const TSLScope* plot, double lo, double hi) {
    double sum = 0;
    int n = 0;
    for (std::size_t i = 0; i < plot->Count(); ++i)
        if (plot->XData(i) >= lo && plot->XData(i) <= hi) {
            sum += plot->YData(i);
            ++n;
        }
    return n > 0 ? sum / n : -1000;
}

// One capture completed by the board and handed over by the IQ reader.
bool CaptureOne(TTimer* timer, std::uint64_t (TfmPanorama::*count)() const noexcept) {
    const std::uint64_t before = (fmPanorama->*count)();
    timer->OnTimer();
    if (!SimBoardControl::Step(0, 16))
        return false;
    return QTest::qWaitFor([&] { return (fmPanorama->*count)() > before; }, 10000);
}

TEST_F(TPanorama, SimulatedSignalFoundAtItsFrequencyOnBothTabs) {
    // A 200 kHz wide signal at 1012 MHz behind the converter.
    virelm::sim::SimConfig config = virelm::sim::SimConfig::Defaults();
    config.signalKHz[3] = 1012000;
    config.signalClockKHz[3] = 200;
    StartBoard(0, Centre, OwnCarrier, config);
    Open();
    ASSERT_TRUE(CaptureOne(fmPanorama->TimerRefresh, &TfmPanorama::CoarseSpectra));
    const TSLScope* coarse = fmPanorama->iXYPlotHard;
    double peakX = 0, peakY = -1000;
    for (std::size_t i = 0; i < coarse->Count(); ++i)
        if (coarse->XData(i) > 1010000 && coarse->XData(i) < 1014000 && coarse->YData(i) > peakY) {
            peakY = coarse->YData(i);
            peakX = coarse->XData(i);
        }
    EXPECT_NEAR(peakX, 1012000, 100);
    const double inside = MeanLevel(coarse, 1011950, 1012050);
    EXPECT_GT(inside, MeanLevel(coarse, 1014000, 1016000) + 10);
    EXPECT_GT(inside, MeanLevel(coarse, 1008000, 1010000) + 10);

    // The fine tab on 1011.5 .. 1012.5 MHz: the signal in the middle, noise at the edges.
    View(1011500, 1012500);
    Tab(1);
    ASSERT_EQ(fmPanorama->pgPan->currentIndex(), 1);
    ASSERT_TRUE(CaptureOne(fmPanorama->TimerRefresh_T, &TfmPanorama::FineSpectra));
    const TSLScope* fine = fmPanorama->iXYPlotSoft;
    ASSERT_EQ(fine->Count(), 4096u);
    const double middle = MeanLevel(fine, 1011950, 1012050);
    EXPECT_GT(middle, MeanLevel(fine, 1011500, 1011700) + 10);
    EXPECT_GT(middle, MeanLevel(fine, 1012300, 1012500) + 10);
}

TEST_F(TPanorama, RendersBothTabs) {
    StartBoard();
    Open();
    const auto wide = WidebandBlock(186666.666666667 / 4 + 12345);
    fmPanorama->FFT(wide.data(), 65536);
    fmPanorama->sbHardCursors->setChecked(true);
    fmPanorama->pmClockMarker->trigger();
    fmPanorama->PanHEx.mrkMoveTo(Centre + 12345);
    fmPanorama->PanHEx.mrkTmrEvnt();
    ASSERT_TRUE(fmPanorama->PanHEx.OnMrkObjMouseDown(Qt::RightButton, ssRight));
    QCoreApplication::processEvents();
    const QImage coarse = fmPanorama->grab().toImage();

    View(1000000, 1001000);
    Tab(1);
    std::vector<std::int16_t> iq(2 * 8192);
    for (std::size_t n = 0; n < 8192; ++n) {
        iq[2 * n] = static_cast<std::int16_t>(std::lround(6000 * std::cos(2 * M_PI * 123.4 * n / 2000)));
        iq[2 * n + 1] = static_cast<std::int16_t>(std::lround(6000 * std::sin(2 * M_PI * 123.4 * n / 2000)));
    }
    fmPanorama->FFT_T(iq.data(), static_cast<std::uint32_t>(iq.size() * 2), 2000);
    fmPanorama->sbSoftCursors->click();
    QCoreApplication::processEvents();
    const QImage fine = fmPanorama->grab().toImage();
    if (const char* dir = std::getenv("PANORAMA_SHOT_DIR")) {
        coarse.save(QString(dir) + "/panorama-coarse.png");
        fine.save(QString(dir) + "/panorama-fine.png");
    }
    EXPECT_FALSE(coarse.isNull());
    EXPECT_EQ(fmPanorama->iXYPlotSoft->Count(), 4096u);
}

TEST_F(TPanorama, EveryControlHasAName) {
    StartBoard();
    Open();
    for (QWidget* w : fmPanorama->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QSpinBox*>(w) || qobject_cast<TSLScope*>(w)) {
            if (w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                continue;
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
}

} // namespace
