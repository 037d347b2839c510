// The windows worked from the keyboard: the spin buttons take the focus with Tab and step with the
// arrow keys, the drop-down lists of every window open with F4, the chain windows' lists move with
// the arrows, the lists' popup menus open with the Menu key or Shift+F10 at the current row, and
// Esc closes the about, help and information windows.
#include "MainGlobals.h"
#include "NoOpenPause.h"
#include "StartupFixture.h"
#include "board/VirelHWClass.h"
#include "fmDEC.h"
#include "fmDECMDescrmbl.h"
#include "fmDMX.h"
#include "fmHelp.h"
#include "fmInfo.h"
#include "fmMRSDescrmbl.h"
#include "fmMain.h"
#include "fmRS.h"
#include "fmVerInf.h"
#include "widgets/SpinButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <fstream>

namespace {

class KeyboardOperation : public TStartup {
  protected:
    // Displays open at once: their keys are held during the opening pause.
    TNoOpenPause NoPause;

    void Begin() {
        UseSeparator(U',');
        Start(0);
        ASSERT_NE(BoardObj, nullptr);
        StopPolling();
        fmMain->activateWindow();
        QApplication::setActiveWindow(fmMain);
        ASSERT_TRUE(QTest::qWaitForWindowActive(fmMain));
    }
};

TEST_F(KeyboardOperation, SpinButtonsTakeTabFocusAndStepWithTheArrows) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    for (TSpinButton* spin : {fmMain->sbMCarrFreq, fmMain->sbMClockFreq, fmMain->sbRRU1, fmMain->sbRRU2})
        EXPECT_TRUE(spin->focusPolicy() & Qt::TabFocus) << spin->objectName().toStdString();

    const std::uint8_t ch = BoardObj->CurrentChannel;
    BoardObj->MCCarrFreq[ch] = 1000000;
    BoardObj->MCClockFreq[ch] = 500;
    BoardObj->MCPerStep[ch] = 0.5;
    fmMain->UpdateMChannel();
    const struct {
        QLineEdit* box;
        TSpinButton* spin;
        double* value;
        double start;
    } cases[] = {{fmMain->edMCarrFreq, fmMain->sbMCarrFreq, &BoardObj->MCCarrFreq[ch], 1000000},
                 {fmMain->edMClockFreq, fmMain->sbMClockFreq, &BoardObj->MCClockFreq[ch], 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spin->objectName().toStdString());
        c.box->setFocus();
        QTest::keyClick(c.box, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), c.spin);
        QTest::keyClick(c.spin, Qt::Key_Up);
        EXPECT_DOUBLE_EQ(*c.value, c.start + 0.5);
        QTest::keyClick(c.spin, Qt::Key_Up);
        QTest::keyClick(c.spin, Qt::Key_Down);
        EXPECT_DOUBLE_EQ(*c.value, c.start + 0.5);
        QTest::keyClick(c.spin, Qt::Key_Down);
        EXPECT_DOUBLE_EQ(*c.value, c.start);
        EXPECT_EQ(c.box->text(), QString::number(c.start, 'f', 0));
    }
    EXPECT_TRUE(Messages.Texts.empty());
}

TEST_F(KeyboardOperation, DropDownListsOpenWithF4AndMoveWithTheArrows) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    QComboBox* box = fmMain->cbMFilter;
    const int before = box->currentIndex();
    QTest::keyClick(box, Qt::Key_F4);
    ASSERT_TRUE(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Escape);
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_EQ(box->currentIndex(), before);
    QTest::keyClick(box, before + 1 < box->count() ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_NE(box->currentIndex(), before);
    EXPECT_EQ(BoardObj->MCFilter[BoardObj->CurrentChannel], box->currentIndex());
}

// In every window: each drop-down list opens with F4 and with Alt+Down, Esc closes it unchanged,
// and the arrows move it.
TEST_F(KeyboardOperation, EveryDropDownListOfEveryWindowWorksFromTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    int boxes = 0;
    for (QWidget* form : QApplication::topLevelWidgets()) {
        if (!form->objectName().startsWith("fm"))
            continue;
        for (QComboBox* box : form->findChildren<QComboBox*>()) {
            if (box->window() != form || box->count() < 2 || box->isEditable())
                continue;
            SCOPED_TRACE((form->objectName() + "." + box->objectName()).toStdString());
            form->show(); // a window's show picks its own page
            // As while its page is shown and its stage on.
            for (QWidget* w = box; !w->isWindow(); w = w->parentWidget()) {
                w->setEnabled(true);
                if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget()))
                    pages->setCurrentWidget(w);
                else
                    w->setVisible(true);
            }
            ASSERT_TRUE(box->isVisible());
            form->activateWindow();
            QApplication::setActiveWindow(form);
            box->setFocus();
            box->setCurrentIndex(0);
            for (const auto& [key, mods] :
                 {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
                QTest::keyClick(box, key, mods);
                EXPECT_TRUE(box->view()->isVisible());
                QTest::keyClick(box->view(), Qt::Key_Escape);
                EXPECT_FALSE(box->view()->isVisible());
                EXPECT_EQ(box->currentIndex(), 0);
            }
            QTest::keyClick(box, Qt::Key_Down);
            EXPECT_EQ(box->currentIndex(), 1);
            QTest::keyClick(box, Qt::Key_Up);
            EXPECT_EQ(box->currentIndex(), 0);
            form->hide();
            ++boxes;
        }
    }
    EXPECT_GE(boxes, 30);
}

// In the decoder chain windows the arrow keys, Home and End move the list's row, and its page
// follows as it does a selection.
TEST_F(KeyboardOperation, ChainWindowListsMoveWithTheArrows) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const struct {
        QWidget* window;
        QListWidget* list;
        QStackedWidget* pages;
    } windows[] = {{fmDEC, fmDEC->clbDEC, fmDEC->OptNotebook},
                   {fmRS, fmRS->clbRS, fmRS->RSNotebook},
                   {fmDECMDescrmbl, fmDECMDescrmbl->clbMScrmbl, fmDECMDescrmbl->Notebook},
                   {fmMRSDescrmbl, fmMRSDescrmbl->clbMScrmbl, fmMRSDescrmbl->Notebook},
                   {fmDMX, fmDMX->clbDMX, fmDMX->DMXNotebook}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window->objectName().toStdString());
        w.window->show();
        w.window->activateWindow();
        QApplication::setActiveWindow(w.window);
        // The page of each row, as the row's selection shows it.
        std::vector<int> pageOf;
        for (int row = 0; row < w.list->count(); ++row) {
            w.list->setCurrentRow(row);
            pageOf.push_back(w.pages->currentIndex());
        }
        ASSERT_GE(pageOf.size(), 3u);
        w.list->setCurrentRow(0);
        w.list->setFocus();
        QTest::keyClick(w.list, Qt::Key_Down);
        EXPECT_EQ(w.list->currentRow(), 1);
        EXPECT_EQ(w.pages->currentIndex(), pageOf[1]);
        QTest::keyClick(w.list, Qt::Key_End);
        EXPECT_EQ(w.list->currentRow(), w.list->count() - 1);
        EXPECT_EQ(w.pages->currentIndex(), pageOf.back());
        QTest::keyClick(w.list, Qt::Key_Up);
        EXPECT_EQ(w.pages->currentIndex(), pageOf[pageOf.size() - 2]);
        QTest::keyClick(w.list, Qt::Key_Home);
        EXPECT_EQ(w.pages->currentIndex(), pageOf[0]);
        w.window->hide();
    }
    EXPECT_TRUE(Messages.Texts.empty());
}

// The popup opens at the current row, from the Menu key, Shift+F10 or a keyboard context-menu
// event, and not a second time while it is open.
TEST_F(KeyboardOperation, ListMenusOpenFromTheKeyboardAtTheCurrentRow) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const struct {
        int page;
        QListWidget* list;
        QMenu* menu;
    } lists[] = {{0, fmMain->lbNumChannel, fmMain->pmApplForAll}, {2, fmMain->clbMRec, fmMain->pmRec}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list->objectName().toStdString());
        fmMain->MainPageControl->setCurrentIndex(l.page);
        l.list->setFocus();
        l.list->setCurrentRow(3);
        const QRect row = l.list->visualItemRect(l.list->item(3));
        const QPoint at = l.list->viewport()->mapToGlobal(row.center());
        const auto sendKey = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
            QTest::keyClick(l.list, key, mods);
        };
        const std::function<void()> openers[] = {
            [&] { sendKey(Qt::Key_Menu, Qt::NoModifier); },
            [&] { sendKey(Qt::Key_F10, Qt::ShiftModifier); },
            [&] {
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                        l.list->mapToGlobal(QPoint(0, 0)));
                QApplication::sendEvent(l.list, &event);
            },
        };
        for (const auto& open : openers) {
            open();
            ASSERT_TRUE(l.menu->isVisible());
            EXPECT_TRUE(l.menu->geometry().contains(at) || l.menu->pos() == at)
                << l.menu->pos().x() << "," << l.menu->pos().y();
            const QPoint shownAt = l.menu->pos();
            QContextMenuEvent again(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
            QApplication::sendEvent(l.list, &again);
            EXPECT_EQ(l.menu->pos(), shownAt);
            l.menu->close();
            EXPECT_FALSE(l.menu->isVisible());
        }
        EXPECT_EQ(l.list->currentRow(), 3);
    }
}

// Esc closes the about, help and information windows, whichever of their controls has the
// keyboard.
TEST_F(KeyboardOperation, AboutHelpAndInformationWindowsCloseOnEsc) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    std::filesystem::create_directories(Folder / "Help");
    std::ofstream(Folder / "Help" / "index.html") << "<html><body><h1>Справка</h1></body></html>";
    const std::pair<TForm*, std::function<void()>> windows[] = {
        {fmVerInf, [] { fmMain->mAbout->trigger(); }},
        {fmHelp, [] { fmMain->mHelp->trigger(); }},
        {fmInfo, [] { fmInfo->ShowInFront(); }},
    };
    for (const auto& [window, open] : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        QList<QWidget*> controls;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus)
                controls.push_back(w);
        ASSERT_FALSE(controls.isEmpty());
        for (QWidget* control : controls) {
            SCOPED_TRACE(control->objectName().toStdString());
            open();
            ASSERT_TRUE(
                QTest::qWaitFor([window = window] { return QApplication::activeWindow() == window; }, 5000));
            control->setFocus();
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            EXPECT_FALSE(window->isVisible());
            // As the window manager does, the main window gets the keyboard back.
            fmMain->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(fmMain));
        }
    }
    EXPECT_TRUE(Messages.Texts.empty());
}

// Renders the demodulator page with the carrier spin button focused, for a look at its focus
// frame (VIRELM_RENDER_DIR names the folder; skipped without it).
TEST_F(KeyboardOperation, RenderFocusedSpinButton) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    ASSERT_NO_FATAL_FAILURE(Begin());
    fmMain->sbMCarrFreq->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    EXPECT_TRUE(
        fmMain->grab().save(QString::fromStdString(std::string(dir) + "/spin-focus-" + scale + ".png")));
}

} // namespace
