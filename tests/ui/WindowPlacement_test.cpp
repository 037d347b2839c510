// Where the program's windows appear on a small screen: the main window at its designed size where
// the screen allows and inside it otherwise; every window the operator opens wholly inside the
// screen's available area, in front, with the keyboard focus; the measurements below the pages.
#include "CaseName.h"
#include "ScreenAreaScope.h"
#include "StartupFixture.h"
#include "displays/DisplayWindow.h"
#include "fmDEC.h"
#include "fmDECMDescrmbl.h"
#include "fmHelp.h"
#include "fmHistogramm.h"
#include "fmInfo.h"
#include "fmMRSDescrmbl.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "fmPUInfo.h"
#include "fmPanorama.h"
#include "fmRS.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"
#include "fmVerInf.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <fstream>

namespace {

// A laptop's desktop without its task bar, away from the desktop's origin.
const QRect SmallScreen(40, 30, 1024, 600);

class TPlacement : public TStartup {
  protected:
    void SetUp() override {
        TStartup::SetUp();
        OldPause = TDisplayWindow::OpenPauseMs;
        TDisplayWindow::OpenPauseMs = 0;
    }
    void TearDown() override {
        TStartup::TearDown();
        TDisplayWindow::OpenPauseMs = OldPause;
    }

    void StartInFront(std::uint8_t devNum) {
        Start(devNum);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fmMain));
        fmMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == fmMain; }, 5000));
    }

    int OldPause = 0;
};

// ---- The main window ------------------------------------------------------------------------

struct MainCase {
    const char* name;
    QRect screen;
    bool designed; // the whole designed size fits
};

class MainWindowSize : public TPlacement, public ::testing::WithParamInterface<MainCase> {};

// The designed size shows every page whole; a screen too small for it gets a window that fits.
TEST_P(MainWindowSize, OpensAtTheDesignedSizeWhereTheScreenAllows) {
    const MainCase& c = GetParam();
    const TScreenAreaScope screen(c.screen);
    Start(255);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fmMain));
    const QSize designed = fmMain->sizeHint();
    EXPECT_TRUE(c.screen.contains(fmMain->frameGeometry())) << fmMain->frameGeometry().x() << ","
                                                            << fmMain->frameGeometry().y() << " "
                                                            << fmMain->frameGeometry().width() << "x"
                                                            << fmMain->frameGeometry().height();
    if (c.designed) {
        EXPECT_EQ(fmMain->size(), designed);
    } else {
        EXPECT_LT(fmMain->height(), designed.height());
        EXPECT_GE(fmMain->height(), fmMain->minimumHeight());
    }
    // Every page is reachable: the page control never clips, it scrolls.
    for (QGroupBox* group : {fmMain->gbDem, fmMain->gbDec, fmMain->gbRec})
        EXPECT_GE(group->height(), group->minimumSizeHint().height()) << group->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowSize,
                         ::testing::Values(MainCase{"full_hd", QRect(0, 0, 1920, 1040), true},
                                           MainCase{"laptop_1366x768", QRect(0, 0, 1366, 738), true},
                                           MainCase{"small", SmallScreen, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Измерение" (measured carrier and clock, decoder errors) stands beside the gains below the page
// control, so it stays in view on every page.
TEST_F(TPlacement, MeasurementsStayInViewOnEveryPage) {
    Start(255);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fmMain));
    QGroupBox* measure = fmMain->gbMeasure;
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(measure->title(), QString("Измерение"));
    EXPECT_FALSE(fmMain->MainPageControl->isAncestorOf(measure));
    for (QLineEdit* box : {fmMain->edMCarrFreqMon, fmMain->edMClockFreqMon, fmMain->edDecErrors})
        EXPECT_TRUE(measure->isAncestorOf(box)) << box->objectName().toStdString();
    for (int page = 0; page < fmMain->MainPageControl->count(); ++page) {
        SCOPED_TRACE(page);
        fmMain->MainPageControl->setCurrentIndex(page);
        QApplication::processEvents();
        for (QLineEdit* box : {fmMain->edMCarrFreqMon, fmMain->edMClockFreqMon, fmMain->edDecErrors})
            EXPECT_FALSE(box->visibleRegion().isEmpty()) << box->objectName().toStdString();
    }
    // Beside the gain group, both above the lamp notebook.
    const QRect gains(fmMain->gbAru->mapTo(fmMain, QPoint(0, 0)), fmMain->gbAru->size());
    const QRect measures(measure->mapTo(fmMain, QPoint(0, 0)), measure->size());
    const QRect lamps(fmMain->SyncNotebook->mapTo(fmMain, QPoint(0, 0)), fmMain->SyncNotebook->size());
    EXPECT_GT(measures.left(), gains.right());
    EXPECT_EQ(measures.top(), gains.top());
    EXPECT_GT(lamps.top(), std::max(gains.bottom(), measures.bottom()));
}

// ---- The windows the operator opens ----------------------------------------------------------

struct WindowCase {
    const char* name;
    void (*open)();
    TForm* (*window)();
    bool reopen; // the road opens it again while it is shown
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

// A control of the window that the Tab key reaches.
bool HasFocusableControl(const QWidget* window) {
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return true;
    return false;
}

// The operator's click on a row's mark of the decoder chain list.
void ToggleChainRow(int row) {
    fmMain->MainPageControl->setCurrentIndex(1);
    QListWidgetItem* item = fmMain->clbMDec->item(row);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

const WindowCase WindowCases[] = {
    {"options", [] { fmMain->mConfig->trigger(); }, []() -> TForm* { return fmOptions; }, true},
    {"about", [] { fmMain->mAbout->trigger(); }, []() -> TForm* { return fmVerInf; }, true},
    {"help", [] { fmMain->mHelp->trigger(); }, []() -> TForm* { return fmHelp; }, true},
    {"spectrum", [] { fmMain->mSpectr->trigger(); }, []() -> TForm* { return fmSpectr; }, false},
    {"panorama", [] { fmMain->mPanorama->trigger(); }, []() -> TForm* { return fmPanorama; }, false},
    {"constellation", [] { fmMain->mVectDiag->trigger(); }, []() -> TForm* { return fmVectDiag; }, false},
    {"histogram", [] { fmMain->mHistogramm->trigger(); }, []() -> TForm* { return fmHistogramm; }, false},
    // Its mark cannot be cleared: every click opens the decoder window.
    {"decoder", [] { ToggleChainRow(0); }, []() -> TForm* { return fmDEC; }, true},
    {"descrambler_after_decoder", [] { ToggleChainRow(2); }, []() -> TForm* { return fmDECMDescrmbl; }, false},
    {"reed_solomon", [] { ToggleChainRow(4); }, []() -> TForm* { return fmRS; }, false},
    {"descrambler_after_rs", [] { ToggleChainRow(6); }, []() -> TForm* { return fmMRSDescrmbl; }, false},
    {"fec_result", [] { fmMain->bMFind1->click(); }, []() -> TForm* { return fmPUInfo; }, false},
    {"information", [] { fmInfo->ShowInFront(); }, []() -> TForm* { return fmInfo; }, true},
};

class OperatorWindow : public TPlacement, public ::testing::WithParamInterface<WindowCase> {
  protected:
    // The window is the active one and holds the keyboard focus: on one of its controls when it
    // has one (the histogram has none: its keys go to the window itself).
    static void ExpectInFront(TForm* window) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 5000));
        EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle());
        if (HasFocusableControl(window)) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus->window(), window) << focus->objectName().toStdString();
        }
    }
};

// With the main window dragged half off a small screen, the window opens wholly inside the screen's
// available area, as the active window with its keyboard focus (Esc and Alt+F4 act on it).
TEST_P(OperatorWindow, OpensInsideTheScreenInFrontWithTheFocus) {
    const WindowCase& c = GetParam();
    const TScreenAreaScope screen(SmallScreen);
    std::filesystem::create_directory(Folder / "Help");
    std::ofstream(Folder / "Help" / "index.html") << "<html><body><p>Справка</p></body></html>\n";
    StartInFront(0);
    fmMain->move(SmallScreen.right() - 400, SmallScreen.bottom() - 250);
    QApplication::processEvents();

    c.open();
    TForm* window = c.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(SmallScreen.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    ExpectInFront(window);

    // Opened again while it is shown behind the main window, it comes to the front again.
    if (c.reopen) {
        fmMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == fmMain; }, 5000));
        c.open();
        ASSERT_TRUE(window->isVisible());
        ExpectInFront(window);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, OperatorWindow, ::testing::ValuesIn(WindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
