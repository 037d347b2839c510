// The main window's menu bar: items, captions, shortcuts and pictures, and the items that act
// already (options, displays, exit, the mode item); the items' shortcuts in every program window
// unless a modal box is open; the bar reached with F10 or a lone Alt.
#include "MainGlobals.h"
#include "StartupFixture.h"
#include "fmDEC.h"
#include "fmHelp.h"
#include "fmHistogramm.h"
#include "fmInfo.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "fmPanorama.h"
#include "fmRS.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"
#include "fmVerInf.h"
#include "platform/ScriptedDialogService.h"
#include "platform/Services.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

class MainMenu : public TStartup {
  protected:
    void StartNoBoard() {
        Start(255);
        ASSERT_NE(BoardObj, nullptr);
        fmMain->activateWindow();
        ASSERT_TRUE(
            QTest::qWaitFor([] { return QGuiApplication::focusWindow() == fmMain->windowHandle(); }, 5000));
    }

    // Shows the window in front, as the program opens its windows, until it is the active one.
    static void InFront(TForm* window) {
        window->ShowInFront();
        ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000))
            << window->objectName().toStdString();
    }
    // A key as the window system delivers it to the window.
    static void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), key, mods);
    }
    // The guide's contents page in the program folder.
    void WriteHelp() {
        std::filesystem::create_directories(Folder / "Help");
        std::ofstream(Folder / "Help" / "index.html") << "<html><body><h1>Справка</h1></body></html>";
    }
    // File dialogs answered by a script (cancel) while the test runs.
    struct TDialogs {
        TDialogs() : Old(platform::SetDialogService(&Script)) {}
        ~TDialogs() { platform::SetDialogService(Old); }
        std::size_t Saves() const {
            std::size_t n = 0;
            for (const auto& r : Script.requests())
                n += r.kind == platform::ScriptedDialogService::Kind::SaveFile;
            return n;
        }
        platform::ScriptedDialogService Script;
        platform::DialogService* Old;
    };

    // The menu's entries in order, a separator as "-".
    static std::vector<std::string> Entries(QMenu* menu) {
        std::vector<std::string> names;
        for (QAction* action : menu->actions())
            names.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
        return names;
    }
};

TEST_F(MainMenu, MenusItemsCaptionsShortcutsAndPictures) {
    StartNoBoard();
    QMenuBar* bar = fmMain->findChild<QMenuBar*>("MainMenu");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(fmMain->layout()->menuBar(), bar);

    const std::tuple<const char*, const char*> menus[] = {
        {"mFile", "Файл"}, {"mView", "Просмотр"}, {"mCondition", "Режим"}, {"mInf", "Справка"}};
    ASSERT_EQ(bar->actions().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto& [name, caption] = menus[i];
        QMenu* menu = bar->actions()[i]->menu();
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(menu->objectName(), name);
        EXPECT_EQ(menu->title(), QString::fromUtf8(caption));
        EXPECT_EQ(fmMain->findChild<QMenu*>(name), menu);
    }

    EXPECT_EQ(Entries(fmMain->mFile), (std::vector<std::string>{"mOpenConf", "mSaveConf", "-", "mOpenDec",
                                                                "mSaveDec", "-", "mConfig", "-", "mExit"}));
    EXPECT_EQ(Entries(fmMain->mView),
              (std::vector<std::string>{"mVectDiag", "-", "mPanorama", "mSpectr", "-", "mHistogramm"}));
    EXPECT_EQ(Entries(fmMain->mCondition), (std::vector<std::string>{"mMChannel"}));
    EXPECT_EQ(Entries(fmMain->mInf), (std::vector<std::string>{"mHelp", "-", "mAbout"}));

    const std::tuple<QAction*, const char*, const char*, const char*> items[] = {
        {fmMain->mOpenConf, "mOpenConf", "Загрузить конфигурацию", "Ctrl+O"},
        {fmMain->mSaveConf, "mSaveConf", "Сохранить конфигурацию", "Ctrl+S"},
        {fmMain->mOpenDec, "mOpenDec", "Загрузить конфигурацию декодера", "Ctrl+D"},
        {fmMain->mSaveDec, "mSaveDec", "Сохранить конфигурацию декодера", "Ctrl+Z"},
        {fmMain->mConfig, "mConfig", "Настройки", ""},
        {fmMain->mExit, "mExit", "Выход", ""},
        {fmMain->mVectDiag, "mVectDiag", "Векторная диаграмма", "F5"},
        {fmMain->mPanorama, "mPanorama", "Панорама", "F6"},
        {fmMain->mSpectr, "mSpectr", "Спектр", "F7"},
        {fmMain->mHistogramm, "mHistogramm", "Гистограмма", "F8"},
        {fmMain->mMChannel, "mMChannel", "Многоканальный", ""},
        {fmMain->mHelp, "mHelp", "Помощь", "F1"},
        {fmMain->mAbout, "mAbout", "О программе", ""},
    };
    for (const auto& [item, name, caption, shortcut] : items) {
        SCOPED_TRACE(name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->objectName(), name);
        EXPECT_EQ(item->text(), QString::fromUtf8(caption));
        EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText), shortcut);
        EXPECT_EQ(item->shortcutContext(), Qt::WindowShortcut);
        // Every item has a picture, except the mode item.
        EXPECT_EQ(item->icon().isNull(), item == fmMain->mMChannel);
        if (!item->icon().isNull()) {
            EXPECT_FALSE(item->icon().pixmap(16, 16).isNull());
        }
    }
}

TEST_F(MainMenu, ModeItemStaysTicked) {
    StartNoBoard();
    QAction* mode = fmMain->mMChannel;
    ASSERT_TRUE(mode->isCheckable());
    EXPECT_TRUE(mode->isChecked());
    for (int i = 0; i < 3; ++i) {
        mode->trigger();
        EXPECT_TRUE(mode->isChecked()) << i;
    }
}

TEST_F(MainMenu, ConfigShowsOptionsWindowNonModal) {
    StartNoBoard();
    ASSERT_FALSE(fmOptions->Visible());
    fmMain->mConfig->trigger();
    EXPECT_TRUE(fmOptions->Visible());
    EXPECT_FALSE(fmOptions->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(fmMain->isEnabled());
    fmOptions->close();
}

// F5..F8 show the display windows; a disabled "Просмотр" menu stops them, as its items.
TEST_F(MainMenu, ViewShortcutsShowDisplays) {
    StartNoBoard();
    const std::tuple<Qt::Key, QAction*, TForm*> views[] = {{Qt::Key_F5, fmMain->mVectDiag, fmVectDiag},
                                                           {Qt::Key_F6, fmMain->mPanorama, fmPanorama},
                                                           {Qt::Key_F7, fmMain->mSpectr, fmSpectr},
                                                           {Qt::Key_F8, fmMain->mHistogramm, fmHistogramm}};
    for (const auto& [key, item, window] : views) {
        SCOPED_TRACE(item->objectName().toStdString());
        QSignalSpy triggered(item, &QAction::triggered);
        fmMain->mView->setEnabled(false);
        QTest::keyClick(fmMain, key);
        EXPECT_FALSE(window->Visible());
        fmMain->mView->setEnabled(true);
        triggered.clear();
        QTest::keyClick(fmMain, key);
        EXPECT_EQ(triggered.count(), 1);
        EXPECT_TRUE(window->Visible());
        window->hide();
        fmMain->activateWindow();
        ASSERT_TRUE(
            QTest::qWaitFor([] { return QGuiApplication::focusWindow() == fmMain->windowHandle(); }, 5000));
    }
}

// The file shortcuts reach the menu while a text box of the main window has the focus, also
// those a text box knows itself (Ctrl+Z: undo).
TEST_F(MainMenu, FileShortcutsWinOverTextBox) {
    StartNoBoard();
    auto* box = new QLineEdit(fmMain->gbDem);
    fmMain->gbDem->layout()->addWidget(box);
    box->show();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 5000));
    QTest::keyClicks(box, "abc");
    const std::pair<const char*, QAction*> items[] = {{"Ctrl+O", fmMain->mOpenConf},
                                                      {"Ctrl+S", fmMain->mSaveConf},
                                                      {"Ctrl+D", fmMain->mOpenDec},
                                                      {"Ctrl+Z", fmMain->mSaveDec}};
    for (const auto& [keys, item] : items) {
        SCOPED_TRACE(keys);
        QSignalSpy triggered(item, &QAction::triggered);
        QTest::keySequence(box, QKeySequence(keys));
        EXPECT_EQ(triggered.count(), 1);
        EXPECT_EQ(box->text(), "abc"); // no undo, nothing deleted
    }
    // A disabled item leaves the key to the text box.
    fmMain->mSaveDec->setEnabled(false);
    QTest::keySequence(box, QKeySequence("Ctrl+Z"));
    EXPECT_NE(box->text(), "abc");
    fmMain->mSaveDec->setEnabled(true);
    delete box;
}

// The menu's shortcuts act in the program's other windows as in the main window: F6 and F1 in
// the spectrum window, F5 in the options, about, information and help windows, the file keys in a
// decoder-chain window, also where a text box would take Ctrl+Z as its undo.
TEST_F(MainMenu, MenuKeysActFromEveryWindow) {
    StartNoBoard();
    WriteHelp();
    TDialogs dialogs;

    Key(fmMain, Qt::Key_F7);
    ASSERT_TRUE(fmSpectr->Visible());
    ASSERT_NO_FATAL_FAILURE(InFront(fmSpectr));
    Key(fmSpectr, Qt::Key_F1);
    EXPECT_TRUE(fmHelp->Visible());
    EXPECT_TRUE(fmSpectr->Visible());
    fmHelp->close();
    ASSERT_NO_FATAL_FAILURE(InFront(fmSpectr));
    Key(fmSpectr, Qt::Key_F6);
    EXPECT_TRUE(fmPanorama->Visible());
    EXPECT_FALSE(fmSpectr->Visible()); // one display at a time
    fmPanorama->close();

    for (TForm* window : std::initializer_list<TForm*>{fmOptions, fmVerInf, fmInfo, fmHelp}) {
        SCOPED_TRACE(window->objectName().toStdString());
        ASSERT_NO_FATAL_FAILURE(InFront(window));
        Key(window, Qt::Key_F5);
        EXPECT_TRUE(fmVectDiag->Visible());
        fmVectDiag->close();
        window->close();
    }

    ASSERT_NO_FATAL_FAILURE(InFront(fmRS));
    Key(fmRS, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.Saves(), 1u);
    // The item's own state decides: a disabled item, or its disabled menu, leaves the key alone.
    fmMain->mSaveConf->setEnabled(false);
    Key(fmRS, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.Saves(), 1u);
    fmMain->mSaveConf->setEnabled(true);
    fmMain->mView->setEnabled(false);
    Key(fmRS, Qt::Key_F8);
    EXPECT_FALSE(fmHistogramm->Visible());
    fmMain->mView->setEnabled(true);
    Key(fmRS, Qt::Key_F8);
    EXPECT_TRUE(fmHistogramm->Visible());
    fmHistogramm->close();
    ASSERT_NO_FATAL_FAILURE(InFront(fmRS));
    QLineEdit* box = nullptr;
    for (QLineEdit* edit : fmRS->findChildren<QLineEdit*>())
        if (box == nullptr && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly())
            box = edit;
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "12");
    const QString typed = box->text();
    Key(fmRS, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dialogs.Saves(), 2u); // "Сохранить конфигурацию декодера"
    EXPECT_EQ(box->text(), typed);  // no undo
    fmRS->close();

    // The same in a display window, which Qt does not count as the main window's.
    Key(fmMain, Qt::Key_F7);
    ASSERT_NO_FATAL_FAILURE(InFront(fmSpectr));
    fmMain->mView->setEnabled(false);
    Key(fmSpectr, Qt::Key_F8);
    EXPECT_FALSE(fmHistogramm->Visible());
    fmMain->mView->setEnabled(true);
    Key(fmSpectr, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dialogs.Saves(), 3u);
    fmSpectr->close();
    EXPECT_TRUE(Messages.Texts.empty()) << (Messages.Texts.empty() ? "" : Messages.Texts.front());
}

// A key that a window takes as a shortcut of its own keeps that meaning there.
TEST_F(MainMenu, AWindowsOwnShortcutKeepsItsKey) {
    StartNoBoard();
    auto* own = new QShortcut(QKeySequence(Qt::Key_F8), fmHelp);
    QSignalSpy ownKey(own, &QShortcut::activated);
    ASSERT_NO_FATAL_FAILURE(InFront(fmHelp));
    Key(fmHelp, Qt::Key_F8);
    EXPECT_EQ(ownKey.count(), 1);
    EXPECT_FALSE(fmHistogramm->Visible());
    Key(fmHelp, Qt::Key_F5); // the window's other keys are the menu's
    EXPECT_TRUE(fmVectDiag->Visible());
    fmVectDiag->close();
    delete own;
}

// While a modal box is open, the menu's shortcuts do nothing in any window; afterwards they act
// again.
TEST_F(MainMenu, MenuKeysWaitWhileAModalBoxIsOpen) {
    StartNoBoard();
    WriteHelp();
    TDialogs dialogs;
    fmDEC->show();
    Key(fmMain, Qt::Key_F7);
    ASSERT_NO_FATAL_FAILURE(InFront(fmSpectr));

    QMessageBox box(QMessageBox::Warning, "Ошибка", "Проверка", QMessageBox::Ok, fmSpectr);
    bool pressed = false;
    QTimer::singleShot(0, &box, [&] {
        if (QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &box; }, 5000)) {
            for (QWidget* window : {static_cast<QWidget*>(fmSpectr), static_cast<QWidget*>(fmMain)}) {
                Key(window, Qt::Key_F6);
                Key(window, Qt::Key_F1);
            }
            Key(fmDEC, Qt::Key_S, Qt::ControlModifier);
            // Also where the window system left the keyboard with the display behind the box.
            QApplication::setActiveWindow(fmSpectr);
            Key(fmSpectr, Qt::Key_F6);
            Key(fmSpectr, Qt::Key_F1);
            pressed = true;
        }
        box.done(0);
    });
    box.exec();
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(fmPanorama->Visible());
    EXPECT_FALSE(fmHelp->Visible());
    EXPECT_EQ(dialogs.Saves(), 0u);
    EXPECT_TRUE(fmSpectr->Visible());

    ASSERT_NO_FATAL_FAILURE(InFront(fmSpectr));
    Key(fmSpectr, Qt::Key_F6);
    EXPECT_TRUE(fmPanorama->Visible());
    fmPanorama->close();
}

// F10 and a lone Alt put the keyboard on the menu bar: the arrows move along it, Down opens a
// menu, Enter chooses an item, Esc closes the menu and then leaves the bar, and the keyboard goes
// back to the control that had it. Alt with another key and Shift+F10 do not reach the bar.
TEST_F(MainMenu, F10AndALoneAltPutTheKeyboardOnTheMenuBar) {
    StartNoBoard();
    QMenuBar* bar = fmMain->MainMenu;
    QLineEdit* field = fmMain->edMPerStep;
    fmMain->MainPageControl->setCurrentIndex(0);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 5000));

    const std::pair<const char*, std::function<void(QWidget*)>> openers[] = {
        {"F10", [](QWidget* w) { Key(w, Qt::Key_F10); }},
        {"Alt", [](QWidget* w) { Key(w, Qt::Key_Alt); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        open(fmMain);
        EXPECT_TRUE(bar->hasFocus());
        EXPECT_EQ(bar->activeAction(), fmMain->mFile->menuAction());
        EXPECT_FALSE(fmMain->mFile->isVisible());
        Key(fmMain, Qt::Key_Right);
        EXPECT_EQ(bar->activeAction(), fmMain->mView->menuAction());
        Key(fmMain, Qt::Key_Left);
        EXPECT_EQ(bar->activeAction(), fmMain->mFile->menuAction());
        Key(fmMain, Qt::Key_Down);
        EXPECT_TRUE(fmMain->mFile->isVisible());
        EXPECT_EQ(fmMain->mFile->activeAction(), fmMain->mOpenConf);
        Key(fmMain, Qt::Key_Escape);
        EXPECT_FALSE(fmMain->mFile->isVisible());
        EXPECT_EQ(bar->activeAction(), fmMain->mFile->menuAction());
        Key(fmMain, Qt::Key_Escape);
        EXPECT_EQ(bar->activeAction(), nullptr);
        EXPECT_TRUE(field->hasFocus());
        // The same key on the bar leaves it too.
        open(fmMain);
        EXPECT_TRUE(bar->hasFocus());
        open(fmMain);
        EXPECT_EQ(bar->activeAction(), nullptr);
        EXPECT_TRUE(field->hasFocus());
    }

    // "О программе", an item without a shortcut, from the keyboard.
    Key(fmMain, Qt::Key_F10);
    for (int i = 0; i < 3; ++i)
        Key(fmMain, Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), fmMain->mInf->menuAction());
    Key(fmMain, Qt::Key_Down);
    ASSERT_TRUE(fmMain->mInf->isVisible());
    Key(fmMain, Qt::Key_Down);
    EXPECT_EQ(fmMain->mInf->activeAction(), fmMain->mAbout);
    Key(fmMain, Qt::Key_Return);
    EXPECT_TRUE(fmVerInf->Visible());
    fmVerInf->close();
    fmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == fmMain; }, 5000));

    field->setFocus();
    Key(fmMain, Qt::Key_Down, Qt::AltModifier);
    Key(fmMain, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(bar->hasFocus());
    EXPECT_EQ(bar->activeAction(), nullptr);
}

// F10 or a lone Alt in another window brings the main window to the front with the keyboard on its
// menu bar; Esc gives the keyboard to the main window's control. Not while a modal box is open.
TEST_F(MainMenu, F10AndALoneAltInAnotherWindowGoToTheMainMenuBar) {
    StartNoBoard();
    QMenuBar* bar = fmMain->MainMenu;
    const std::pair<TForm*, Qt::Key> cases[] = {{fmSpectr, Qt::Key_F10}, {fmOptions, Qt::Key_Alt}};
    for (const auto& [window, key] : cases) {
        SCOPED_TRACE(window->objectName().toStdString());
        ASSERT_NO_FATAL_FAILURE(InFront(window));
        Key(window, key);
        ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->hasFocus(); }, 5000));
        EXPECT_EQ(QApplication::activeWindow(), fmMain);
        EXPECT_EQ(bar->activeAction(), fmMain->mFile->menuAction());
        Key(fmMain, Qt::Key_Escape);
        EXPECT_EQ(bar->activeAction(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->window(), fmMain);
        EXPECT_NE(QApplication::focusWidget(), bar);
        window->close();
    }

    ASSERT_NO_FATAL_FAILURE(InFront(fmOptions));
    QMessageBox box(QMessageBox::Warning, "Ошибка", "Проверка", QMessageBox::Ok, fmOptions);
    bool pressed = false;
    QTimer::singleShot(0, &box, [&] {
        if (QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &box; }, 5000)) {
            Key(fmOptions, Qt::Key_F10);
            Key(fmOptions, Qt::Key_Alt);
            Key(fmMain, Qt::Key_F10);
            pressed = true;
        }
        box.done(0);
    });
    box.exec();
    ASSERT_TRUE(pressed);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->hasFocus());
    EXPECT_EQ(bar->activeAction(), nullptr);
    fmOptions->close();
}

TEST_F(MainMenu, ExitClosesMainWindow) {
    StartNoBoard();
    fmMain->mExit->trigger();
    EXPECT_FALSE(fmMain->isVisible());
    EXPECT_EQ(Exits.quitCode(), 0);
    EXPECT_EQ(BoardObj, nullptr);
}

// Renders the four menus for a look (VIRELM_RENDER_DIR names the folder; skipped without it).
TEST_F(MainMenu, RenderMenus) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    StartNoBoard();
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    for (QMenu* menu : {fmMain->mFile, fmMain->mView, fmMain->mCondition, fmMain->mInf}) {
        menu->popup(fmMain->mapToGlobal(QPoint(10, 30)));
        QTest::qWait(20);
        const std::string file =
            std::string(dir) + "/menu-" + menu->objectName().toStdString() + "-" + scale + ".png";
        EXPECT_TRUE(menu->grab().save(QString::fromStdString(file)));
        menu->hide();
    }
}

} // namespace
