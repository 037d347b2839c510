// The main window's menu bar: items, captions, shortcuts and pictures, and the items that act
// already (options, displays, exit, the mode item).
#include "MainGlobals.h"
#include "StartupFixture.h"
#include "fmHistogramm.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "fmPanorama.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdlib>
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
