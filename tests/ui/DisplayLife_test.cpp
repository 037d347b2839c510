// What a spectrum or panorama window changes on the board while it is open, against the simulated
// board's register log: the tracking flags of all sixteen channels switched off and restored, the
// halved second-gain threshold, the generation-3 IQ block size, the capture record; the main
// window's controls; one display at a time; Esc; the program's close with a display open; the
// opening pause, during which the window already takes the keyboard.
#include "SpectrRig.h"

#include "board/RWThread_IQ.h"
#include "fmHistogramm.h"
#include "fmPanorama.h"
#include "fmVectDiag.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <functional>

using virelm::sim::SimBoardControl;
using namespace demodreg;

namespace {

constexpr unsigned ClockOff = 1u << 6, CarrOff = 1u << 7; // tracking-off bits of the mode word

class TDisplayLife : public TSpectrRig {
  protected:
    // Tracking of channel ch before the window: a mix of on and off.
    static std::uint8_t OwnClockMon(int ch) { return ch % 2; }
    static std::uint8_t OwnCarrMon(int ch) { return (ch / 2) % 2; }

    // Every channel's own tracking programmed, its automatic second gain's threshold (bits 0..7
    // of $110 + ch) as written without the spectrum.
    void SetOwnTracking() {
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            BoardObj->MCClockFreqMon[ch] = OwnClockMon(ch);
            BoardObj->MCCarrMon[ch] = OwnCarrMon(ch);
            BoardObj->MCRRU2[ch] = 0;
            BoardObj->SetKindOFModulation_M(ch);
            BoardObj->SetARU2_M(ch);
            OwnThreshold[ch] = WritesTo(RegARU2Threshold + ch).back() & 0xFF;
        }
        SimBoardControl::ClearLogs();
    }
    // The last mode word of every channel carries these tracking bits.
    void ExpectTracking(bool off) {
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            SCOPED_TRACE(int(ch));
            const auto words = WritesTo(RegMode + ch);
            ASSERT_FALSE(words.empty());
            const unsigned expected =
                off ? ClockOff | CarrOff
                    : (OwnClockMon(ch) ? ClockOff : 0u) | (OwnCarrMon(ch) ? CarrOff : 0u);
            EXPECT_EQ(words.back() & (ClockOff | CarrOff), expected);
            EXPECT_EQ(BoardObj->MCClockFreqMon[ch], off ? 1 : OwnClockMon(ch));
            EXPECT_EQ(BoardObj->MCCarrMon[ch], off ? 1 : OwnCarrMon(ch));
        }
    }
    // The last threshold of every channel: halved while the spectrum is open.
    void ExpectThresholds(bool halved) {
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            const auto words = WritesTo(RegARU2Threshold + ch);
            ASSERT_FALSE(words.empty()) << int(ch);
            EXPECT_EQ(words.back() & 0xFF, halved ? OwnThreshold[ch] / 2 : OwnThreshold[ch]) << int(ch);
        }
    }
    static std::size_t Calls(const char* name) { return SimBoardControl::CallCount(name); }

    // The main window active, its step field "Шаг перестройки, кГц" with the keyboard; the
    // opening pause as the program has it, long enough to look inside it.
    void MainWindowTyping() {
        TDisplayWindow::OpenPauseMs = 1500; // the rig restores it
        fmMain->MainPageControl->setCurrentIndex(0);
        fmMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fmMain));
        fmMain->edMPerStep->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([] { return fmMain->edMPerStep->hasFocus(); }, 5000));
    }
    // Waits until the spectrum has the keyboard while its opening pause still runs.
    static void SpectrumTakesTheKeyboardInThePause() {
        ASSERT_TRUE(fmSpectr->isVisible());
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return QGuiApplication::focusWindow() == fmSpectr->windowHandle() ||
                       !fmSpectr->OpeningPaused();
            },
            5000));
        ASSERT_TRUE(fmSpectr->OpeningPaused()) << "the pause kept the window from the keyboard";
        ASSERT_EQ(QGuiApplication::focusWindow(), fmSpectr->windowHandle());
    }

    std::uint32_t OwnThreshold[16]{};
};

// Records the characters a control is given, and whether the window's opening was complete then.
class TTypedInto : public QObject {
  public:
    explicit TTypedInto(QWidget* control) { control->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            Typed += static_cast<QKeyEvent*>(event)->text();
            Opened = Opened && !fmSpectr->OpeningPaused();
        }
        return false;
    }
    QString Typed;
    bool Opened = true;
};

} // namespace

TEST_F(TDisplayLife, SpectrumOnGeneration3TakesAndGivesBackTheBoardSettings) {
    StartBoard(3);
    SetOwnTracking();
    ASSERT_GT(OwnThreshold[0], 1u);
    fmMain->IQRWThreadObj->IRQCounter = 7;
    Open();
    // Opening: block size code 0 (131072-byte IQ blocks), DMA restarted with counters at 0.
    EXPECT_EQ(BoardObj->IQBufSize, 0);
    EXPECT_EQ(IQBufBytes.load(), 131072u);
    EXPECT_EQ(Calls("MasterStop"), 1u);
    EXPECT_EQ(Calls("MasterStart"), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(fmMain->IQRWThreadObj->IRQCounter), 0u);
    ExpectTracking(true);
    ExpectThresholds(true);
    EXPECT_TRUE(BoardObj->ARU2Spectr);
    // The capture word at once; a slow start may let the 50 ms capture timer re-arm it.
    const auto open = IqWrites();
    ASSERT_FALSE(open.empty());
    for (const auto& w : open) {
        EXPECT_EQ(w.Master, 1u);
        EXPECT_EQ(w.StartStop, 1u);
        EXPECT_EQ(w.Format, 1u);
        EXPECT_EQ(w.Channel, Ch);
    }
    EXPECT_FALSE(fmMain->mConfig->isEnabled());
    EXPECT_FALSE(fmMain->gbRec->isEnabled());
    EXPECT_TRUE(fmSpectr->RefreshTimer1->isActive());

    SimBoardControl::ClearLogs();
    fmSpectr->close();
    ExpectTracking(false);
    ExpectThresholds(false);
    EXPECT_FALSE(BoardObj->ARU2Spectr);
    EXPECT_EQ(BoardObj->IQBufSize, 6);
    EXPECT_EQ(IQBufBytes.load(), 2048u);
    EXPECT_EQ(Calls("MasterStart"), 1u);
    const auto closed = IqWrites();
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(closed.front().Master, 0u);
    EXPECT_EQ(closed.front().StartStop, 0u);
    EXPECT_EQ(closed.front().Format, 0u);
    EXPECT_TRUE(fmMain->mConfig->isEnabled());
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
    for (TTimer* t : {fmSpectr->RefreshTimer1, fmSpectr->RefreshTimer2, fmSpectr->TimerFFT})
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
}

TEST_F(TDisplayLife, OtherGenerationsKeepTheBlockTable) {
    StartBoard(2);
    SetOwnTracking();
    const std::uint8_t size = BoardObj->IQBufSize;
    Open();
    ExpectTracking(true);
    fmSpectr->close();
    ExpectTracking(false);
    EXPECT_EQ(BoardObj->IQBufSize, size);
    EXPECT_EQ(Calls("MasterStop"), 0u);
    EXPECT_EQ(Calls("MasterStart"), 0u);
}

TEST_F(TDisplayLife, OpeningTheSpectrumClosesThePanoramaFirst) {
    StartBoard(3);
    SetOwnTracking();
    fmPanorama->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fmPanorama->isVisible());
    ExpectTracking(true);
    EXPECT_EQ(BoardObj->IQBufSize, 0);
    SimBoardControl::ClearLogs();

    Open();
    EXPECT_FALSE(fmPanorama->isVisible());
    EXPECT_FALSE(fmMain->IQRWThreadObj->PanoramaGo);
    // The panorama gave its block size back before the spectrum took it again.
    EXPECT_EQ(Calls("MasterStart"), 2u);
    EXPECT_EQ(BoardObj->IQBufSize, 0);
    // Its restore came first: every channel's own flags were written before they went off again.
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        const auto words = WritesTo(RegMode + ch);
        ASSERT_GE(words.size(), 2u) << int(ch);
        const unsigned own = (OwnClockMon(ch) ? ClockOff : 0u) | (OwnCarrMon(ch) ? CarrOff : 0u);
        EXPECT_NE(std::find_if(words.begin(), words.end(),
                               [&](std::uint32_t w) { return (w & (ClockOff | CarrOff)) == own; }),
                  words.end())
            << int(ch);
    }
    ExpectTracking(true);
    EXPECT_EQ(IqWrites().back().Format, 1u);
    EXPECT_FALSE(fmMain->mConfig->isEnabled());
    EXPECT_FALSE(fmMain->gbRec->isEnabled());

    fmSpectr->close();
    ExpectTracking(false);
    EXPECT_EQ(BoardObj->IQBufSize, 6);
    EXPECT_TRUE(fmMain->mConfig->isEnabled());
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
}

// The demodulator page shows the tracking the board holds: after a display has given the
// channels their own tracking back, also when the page was refreshed while the display was open.
struct PageCase {
    const char* name;
    std::function<void()> open, close;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class PageAfterRestore : public TDisplayLife, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageAfterRestore, ShowsTheChannelsOwnTracking) {
    StartBoard(3);
    SetOwnTracking();
    const auto shown = [] {
        return std::make_pair(fmMain->cbMClockFreqMon->currentText(), fmMain->cbMCarrFreqMon->currentText());
    };
    const auto text = [](std::uint8_t off) { return QString::fromUtf8(off ? "Выкл." : "Вкл."); };
    fmMain->UpdateMChannel();
    const auto own = std::make_pair(text(OwnClockMon(Ch)), text(OwnCarrMon(Ch)));
    ASSERT_EQ(shown(), own);
    GetParam().open();
    QCoreApplication::processEvents();
    fmMain->UpdateMChannel(); // a refresh while open (a button of the display, a channel change)
    ASSERT_EQ(shown(), std::make_pair(text(1), text(1)));
    GetParam().close();
    QCoreApplication::processEvents();
    ExpectTracking(false);
    EXPECT_EQ(shown(), own);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, PageAfterRestore,
    ::testing::Values(PageCase{"spectrum_closed", [] { fmSpectr->show(); }, [] { fmSpectr->close(); }},
                      PageCase{"spectrum_closed_by_the_histogram", [] { fmSpectr->show(); },
                               [] {
                                   fmHistogramm->show();
                                   fmHistogramm->close();
                               }},
                      PageCase{"panorama_closed", [] { fmPanorama->show(); }, [] { fmPanorama->close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TDisplayLife, ClosingEnablesOnlyWhatOpeningDisabled) {
    StartBoard();
    fmMain->gbRec->setEnabled(false); // locked by someone else
    Open();
    fmSpectr->close();
    EXPECT_FALSE(fmMain->gbRec->isEnabled());
    EXPECT_TRUE(fmMain->mConfig->isEnabled());
    // A second close, and a close of a window never shown, run no closing steps.
    SimBoardControl::ClearLogs();
    fmSpectr->close();
    fmVectDiag->close();
    EXPECT_TRUE(SimBoardControl::Writes().empty());
}

TEST_F(TDisplayLife, AHideByAnotherRoadRunsTheClosingStepsToo) {
    StartBoard(3);
    SetOwnTracking();
    Open();
    fmSpectr->hide();
    ExpectTracking(false);
    EXPECT_EQ(BoardObj->IQBufSize, 6);
    EXPECT_FALSE(fmSpectr->RefreshTimer1->isActive());
    EXPECT_TRUE(fmMain->mConfig->isEnabled());
}

TEST_F(TDisplayLife, EscInAnyControlClosesTheSpectrum) {
    StartBoard();
    Open();
    fmSpectr->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fmSpectr));
    fmSpectr->edRef->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmSpectr->edRef->hasFocus(); }, 5000));
    QTest::keyClick(fmSpectr->edRef, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(fmSpectr->isVisible());
    EXPECT_TRUE(Messages.Texts.empty()) << "Esc passes the field's key filter without a warning";
    EXPECT_FALSE(BoardObj->ARU2Spectr);
}

TEST_F(TDisplayLife, ClosingTheProgramWithTheSpectrumOpenSavesTheChannelsOwnTracking) {
    StartBoard();
    SetOwnTracking();
    Open();
    ExpectTracking(true);
    Close();
    EXPECT_FALSE(fmSpectr->isVisible());
    const std::string ini = ConfigIni();
    ASSERT_FALSE(ini.empty());
    for (int ch = 0; ch < 16; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_NE(ini.find("MCClockFreqMon" + std::to_string(ch) + "=" + std::to_string(OwnClockMon(ch))),
                  std::string::npos);
        EXPECT_NE(ini.find("MCCarrMon" + std::to_string(ch) + "=" + std::to_string(OwnCarrMon(ch))),
                  std::string::npos);
    }
}

// F7 with the step field focused, and "9" typed at once: the spectrum is on screen with the
// keyboard while its opening pause runs, its opening steps wait for the pause, and the "9" goes
// to the spectrum's control after them, never into the main window's field.
TEST_F(TDisplayLife, KeysTypedRightAfterF7GoToTheSpectrum) {
    StartBoard(3);
    SetOwnTracking();
    ASSERT_NO_FATAL_FAILURE(MainWindowTyping());
    const QString step = fmMain->edMPerStep->text();

    QTest::keyClick(fmMain->windowHandle(), Qt::Key_F7);
    ASSERT_NO_FATAL_FAILURE(SpectrumTakesTheKeyboardInThePause());
    // The other displays' closing has run; the steps after the pause have not.
    EXPECT_TRUE(IqWrites().empty());
    EXPECT_EQ(Calls("MasterStart"), 0u);
    EXPECT_TRUE(fmMain->mConfig->isEnabled());
    QWidget* control = QApplication::focusWidget();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->window(), fmSpectr);
    TTypedInto typed(control);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_9);
    EXPECT_EQ(fmMain->edMPerStep->text(), step);

    ASSERT_TRUE(QTest::qWaitFor([] { return !fmSpectr->OpeningPaused(); }, 10000));
    EXPECT_EQ(typed.Typed, "9");
    EXPECT_TRUE(typed.Opened);
    EXPECT_EQ(fmMain->edMPerStep->text(), step);
    // The whole opening, in its order.
    ExpectTracking(true);
    EXPECT_EQ(BoardObj->IQBufSize, 0);
    EXPECT_EQ(Calls("MasterStart"), 1u);
    ASSERT_FALSE(IqWrites().empty());
    EXPECT_EQ(IqWrites().front().Format, 1u);
    EXPECT_FALSE(fmMain->mConfig->isEnabled());
    EXPECT_TRUE(fmSpectr->RefreshTimer1->isActive());
    EXPECT_TRUE(Messages.Texts.empty());
}

// Closed during its opening pause (Esc), a display first completes its opening and then runs its
// closing: the board gets back exactly what the window took, and nothing runs later.
TEST_F(TDisplayLife, ClosedInTheOpeningPauseTheSpectrumOpensThenCloses) {
    StartBoard(3);
    SetOwnTracking();
    ASSERT_NO_FATAL_FAILURE(MainWindowTyping());
    QTest::keyClick(fmMain->windowHandle(), Qt::Key_F7);
    ASSERT_NO_FATAL_FAILURE(SpectrumTakesTheKeyboardInThePause());
    QTest::keyClick(fmSpectr->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(fmSpectr->isVisible());
    EXPECT_FALSE(fmSpectr->OpeningPaused());
    const auto words = IqWrites();
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words.front().Master, 1u);
    EXPECT_EQ(words.front().Format, 1u);
    EXPECT_EQ(words.back().Master, 0u);
    EXPECT_EQ(words.back().Format, 0u);
    EXPECT_EQ(Calls("MasterStart"), 2u); // block size code 0, then 6
    EXPECT_EQ(BoardObj->IQBufSize, 6);
    ExpectTracking(false);
    ExpectThresholds(false);
    EXPECT_TRUE(fmMain->mConfig->isEnabled());
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
    EXPECT_FALSE(fmSpectr->RefreshTimer1->isActive());
}
