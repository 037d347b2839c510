// Where the program's windows appear on a small screen: the main window at its designed size where
// the screen allows and inside it otherwise; every window the operator opens wholly inside the
// screen's available area, in front, with the keyboard focus, Tab walking all its controls and Esc
// acting on it; the measurements below the pages.
#include "CaseName.h"
#include "NoOpenPause.h"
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
#include "widgets/SpinButton.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <set>

namespace {

// A laptop's desktop without its task bar, away from the desktop's origin.
const QRect SmallScreen(40, 30, 1024, 600);

class TPlacement : public TStartup {
  protected:
    void StartInFront(std::uint8_t devNum) {
        Start(devNum);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fmMain));
        fmMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == fmMain; }, 5000));
    }

    TNoOpenPause NoPause;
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
    EXPECT_TRUE(c.screen.contains(fmMain->frameGeometry()))
        << fmMain->frameGeometry().x() << "," << fmMain->frameGeometry().y() << " "
        << fmMain->frameGeometry().width() << "x" << fmMain->frameGeometry().height();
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
    bool reopen;    // the road opens it again while it is shown
    bool escCloses; // Esc closes it (not asserted for the others)
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

// A control of the window that the Tab key reaches.
bool HasFocusableControl(const QWidget* window) {
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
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
    {"options", [] { fmMain->mConfig->trigger(); }, []() -> TForm* { return fmOptions; }, true, true},
    {"about", [] { fmMain->mAbout->trigger(); }, []() -> TForm* { return fmVerInf; }, true, true},
    {"help", [] { fmMain->mHelp->trigger(); }, []() -> TForm* { return fmHelp; }, true, true},
    {"spectrum", [] { fmMain->mSpectr->trigger(); }, []() -> TForm* { return fmSpectr; }, false, true},
    {"panorama", [] { fmMain->mPanorama->trigger(); }, []() -> TForm* { return fmPanorama; }, false, true},
    {"constellation", [] { fmMain->mVectDiag->trigger(); }, []() -> TForm* { return fmVectDiag; }, false,
     true},
    {"histogram", [] { fmMain->mHistogramm->trigger(); }, []() -> TForm* { return fmHistogramm; }, false,
     true},
    // Its mark cannot be cleared: every click opens the decoder window.
    {"decoder", [] { ToggleChainRow(0); }, []() -> TForm* { return fmDEC; }, true, false},
    {"descrambler_after_decoder", [] { ToggleChainRow(2); }, []() -> TForm* { return fmDECMDescrmbl; }, false,
     false},
    {"reed_solomon", [] { ToggleChainRow(4); }, []() -> TForm* { return fmRS; }, false, false},
    {"descrambler_after_rs", [] { ToggleChainRow(6); }, []() -> TForm* { return fmMRSDescrmbl; }, false,
     false},
    {"fec_result", [] { fmMain->bMFind1->click(); }, []() -> TForm* { return fmPUInfo; }, false, false},
    {"information", [] { fmInfo->ShowInFront(); }, []() -> TForm* { return fmInfo; }, true, true},
};

class OperatorWindow : public TPlacement, public ::testing::WithParamInterface<WindowCase> {
  protected:
    // Starts the program (with a help page) and opens the case's window, which comes to the front.
    TForm* OpenInFront() {
        std::filesystem::create_directory(Folder / "Help");
        std::ofstream(Folder / "Help" / "index.html") << "<html><body><p>Справка</p></body></html>\n";
        StartInFront(0);
        GetParam().open();
        TForm* window = GetParam().window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 5000));
        return window;
    }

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

// The controls of `window` that Tab reaches, in order, from its focus: each visible, in the
// window; the walk stops where it began (or after more steps than the window has widgets).
std::vector<QWidget*> TabChain(QWidget* window) {
    std::vector<QWidget*> chain;
    QWidget* first = QApplication::focusWidget();
    if (first == nullptr)
        return chain;
    const int limit = int(window->findChildren<QWidget*>().size()) + 2;
    QWidget* at = first;
    for (int n = 0; n < limit; ++n) {
        chain.push_back(at);
        QTest::keyClick(at, Qt::Key_Tab);
        at = QApplication::focusWidget();
        if (at == nullptr || at == first)
            break;
    }
    return chain;
}

// Every control the operator can use with the keyboard: visible, enabled, taking Tab focus, not a
// part of another control (a combo box's popup, a spin box's field).
std::vector<QWidget*> TabControls(QWidget* window) {
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w->focusProxy() != nullptr || dynamic_cast<TSpinButton*>(w->parentWidget()) != nullptr)
            continue;
        controls.push_back(w);
    }
    return controls;
}

std::string Names(const std::vector<QWidget*>& widgets) {
    std::string text;
    for (QWidget* w : widgets)
        text += std::string(w->metaObject()->className()) + ":" + w->objectName().toStdString() + " ";
    return text;
}

// From the keyboard alone: Tab walks every control of `window` once from its focus, none hidden
// and none of another window, and comes back to where it began.
void ExpectTabReachesEveryControl(QWidget* window, const char* name) {
    SCOPED_TRACE(name);
    const std::vector<QWidget*> chain = TabChain(window);
    for (QWidget* w : chain) {
        EXPECT_EQ(w->window(), window) << w->objectName().toStdString();
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    }
    const std::set<QWidget*> reached(chain.begin(), chain.end());
    EXPECT_EQ(reached.size(), chain.size()) << Names(chain);
    std::vector<QWidget*> skipped;
    for (QWidget* w : TabControls(window))
        if (reached.count(w) == 0)
            skipped.push_back(w);
    EXPECT_EQ(Names(skipped), "") << "the chain: " << Names(chain);
    // No control that takes input refuses the Tab focus; of an exclusive group (radio buttons, the
    // plots' mouse modes) Tab reaches the checked button, the arrows the others, as Qt has it.
    std::vector<QWidget*> refusing;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (auto* button = qobject_cast<QAbstractButton*>(w);
            button != nullptr && !button->isChecked() &&
            (button->autoExclusive() || (button->group() != nullptr && button->group()->exclusive())))
            continue;
        const bool input = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                           qobject_cast<QAbstractSpinBox*>(w);
        if (input && w->window() == window && w->isVisible() && w->isEnabled() &&
            !w->objectName().startsWith("qt_") && !(w->focusPolicy() & Qt::TabFocus) &&
            w->focusProxy() == nullptr &&
            dynamic_cast<TSpinButton*>(w->parentWidget()) == nullptr) // the spin button takes the focus
            refusing.push_back(w);
    }
    EXPECT_EQ(Names(refusing), "");
}

// Every window the operator opens, from its first focus.
TEST_P(OperatorWindow, TabReachesEveryControl) {
    const WindowCase& c = GetParam();
    TForm* window = nullptr;
    ASSERT_NO_FATAL_FAILURE(window = OpenInFront());
    ASSERT_FALSE(HasFailure());
    if (!HasFocusableControl(window))
        GTEST_SKIP() << "no control takes the focus";
    ExpectTabReachesEveryControl(window, c.name);
}

// The main window on each of its pages, from the channel list.
TEST_F(TPlacement, TabReachesEveryControlOfTheMainWindow) {
    StartInFront(0);
    QListWidget* lists[] = {fmMain->lbNumChannel, fmMain->lbMDecChan, fmMain->clbMRec};
    for (int page = 0; page < fmMain->MainPageControl->count(); ++page) {
        fmMain->MainPageControl->setCurrentIndex(page);
        QApplication::processEvents();
        QWidget* start = lists[page];
        start->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), start);
        ExpectTabReachesEveryControl(fmMain, ("page " + std::to_string(page)).c_str());
    }
}

// Esc in the opened window acts on that window (the displays, the options, about, help and
// information windows close, the others keep it), never on the main window behind it.
TEST_P(OperatorWindow, EscActsOnTheOpenedWindow) {
    const WindowCase& c = GetParam();
    TForm* window = nullptr;
    ASSERT_NO_FATAL_FAILURE(window = OpenInFront());
    ASSERT_FALSE(HasFailure());
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
    QTest::keyClick(focus, Qt::Key_Escape);
    if (c.escCloses) {
        // A button's shortcut presses it visibly, the click follows.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000)) << "Esc left it open";
    } else {
        QTest::qWait(300); // time for a button's click
        if (window->isVisible()) {
            EXPECT_EQ(QApplication::activeWindow(), window);
        }
    }
    EXPECT_TRUE(fmMain->isVisible());
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

INSTANTIATE_TEST_SUITE_P(Windows, OperatorWindow, ::testing::ValuesIn(WindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
