// The help menu: the about window (its text, show and close, placement) and the help window
// (the guide's contents page from the program folder, links between pages and to anchors, the
// navigation buttons, a missing guide).
#include "MainGlobals.h"
#include "ScreenAreaScope.h"
#include "StartupFixture.h"
#include "fmHelp.h"
#include "fmMain.h"
#include "fmVerInf.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCodec>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The release history as the about window must show it, line by line.
const std::vector<std::string> ReleaseHistory = {
    "v3.02:",
    "- обновлена конфигурация ПЛИС",
    "- исправлена загрузка конфигурационных файлов программы",
    "- сохранение параметров РРУ",
    "- расширена информация об устройстве",
    "",
    "v3.01:",
    "- поддержка Windows 7",
    "- обновлены файлы ПЛИС для поддержки L-конвертора версии 3",
    "- незначительные изменения",
    "",
    "v3.00:",
    "- обновлена библиотека разделяемой паяти pondlink",
    "- незначительные изменения",
    "",
    "2.2 - Исправлена ошибка Access Violation при запуске.",
    "",
    "2.1 - Перевод ПО на новые драйвера.",
    "",
    "2.0 - Исправлены ошибки при записи в общую память.",
    "",
    "1.9 - Добавлен новый формат записи данных, позволяющий ",
    "     производить запись 8-ми разрядных выборок IQ сигнала",
    "     для всех 16-ти каналов. ",
    "",
    "1.8 - Добавлена возможность работы с нестандартным ",
    "     размером буфера(только для плат с новым интефейсом).",
    "     Добавлена возможность передачи данных через",
    "     общую память.",
    "",
    "1.7 - Добавлена возможность работы с нестандартным ",
    "     размером буфера.",
    "",
    "1.6 - Расширен диапазон по тактовой частоте. Добавлен ",
    "      индикатор переполнения АЦП. Отображение спектра, ",
    "      панорамы, векторной диаграммы гораздо меньше ",
    "      грузит ЦП. Правки в Спектре. Незначительные",
    "      изменения в интерфейсе. Добавлены режимы работы",
    "     для второй АРУ.     ",
    "",
    "1.5 - Исправления.",
    "",
    "1.4 - Доступ к файлам при записи сигнала. Поддержка нового",
    "        конвертора.",
    "",
    "1.3 - Добавлено сокращение дополнительной оси в декодер TPCH.",
    "",
    "1.2 - Исправлена ошибка с порогом 1600 МГц.",
    "",
    "1.1 - Добавленна панорама точно.",
    "",
    "1.0 - Первая версия.",
};

class AboutHelp : public TStartup {
  protected:
    void StartNoBoard() {
        Start(255);
        ASSERT_NE(BoardObj, nullptr);
        ActivateMain();
    }

    static void ActivateMain() {
        fmMain->activateWindow();
        ASSERT_TRUE(
            QTest::qWaitFor([] { return QGuiApplication::focusWindow() == fmMain->windowHandle(); }, 5000));
    }

    // Writes a file of the program folder's help (bytes as given).
    void WriteHelp(const std::string& name, const std::string& bytes) {
        fs::create_directories(Folder / "Help");
        std::ofstream(Folder / "Help" / name, std::ios::binary) << bytes;
    }

    // Long enough to need scrolling in any window size.
    static std::string Filler(const std::string& word) {
        std::string text;
        for (int i = 0; i < 150; ++i)
            text += "<p>" + word + " " + std::to_string(i) + "</p>\n";
        return text;
    }

    // A small guide: the contents page (UTF-8 without a charset), a page in CP1251 that names its
    // charset; links to a page's anchor, to an anchor in the same page, to the web, to a missing
    // page.
    void WriteGuide() {
        WriteHelp("index.html", "<html><head><title>Справка</title></head><body>\n"
                                "<h1>Содержание справки</h1>\n"
                                "<p><a href=\"windows.html#options\">Окно настроек</a></p>\n"
                                "<p><a href=\"#bottom\">К концу оглавления</a></p>\n"
                                "<p><a href=\"https://example.org/\">Сайт изготовителя</a></p>\n"
                                "<p><a href=\"missing.html\">Потерянная страница</a></p>\n" +
                                    Filler("Оглавление") +
                                    "<p id=\"bottom\">Конец оглавления</p>\n</body></html>\n");
        const QString windows = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                "charset=windows-1251\"></head><body>\n"
                                "<p><a href=\"index.html\">Назад к содержанию</a></p>\n"
                                "<h1>Окна программы</h1>\n" +
                                QString::fromStdString(Filler("Главное окно")) +
                                "<h2><a name=\"options\"></a>Окно «Настройки»</h2>\n" +
                                QString::fromStdString(Filler("Настройки")) + "</body></html>\n";
        WriteHelp("windows.html",
                  QTextCodec::codecForName("windows-1251")->fromUnicode(windows).toStdString());
    }

    static QUrl PageUrl(const fs::path& file, const QString& fragment = QString()) {
        QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
        url.setFragment(fragment.isEmpty() ? QString() : fragment);
        return url;
    }

    // Clicks the link with the given target on the page shown, as the operator does.
    static void ClickLink(const QString& href) {
        QTextBrowser* browser = fmHelp->Browser;
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
                    continue;
                QTextCursor cursor(browser->document());
                cursor.setPosition(fragment.position() + fragment.length() / 2);
                const QPoint at = browser->cursorRect(cursor).center();
                ASSERT_TRUE(browser->viewport()->rect().contains(at)) << href.toStdString();
                QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                return;
            }
        }
        FAIL() << "no link " << href.toStdString();
    }

    // Cyrillic text, none of it UTF-8 read as Latin-1.
    static bool ReadsAsRussian(const QString& text) {
        const bool cyrillic = std::any_of(
            text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0410 && c.unicode() <= 0x044F; });
        return cyrillic && !text.contains(QChar(0x00D0)) && !text.contains(QChar(0x00D1));
    }

    static int Scrolled() { return fmHelp->Browser->verticalScrollBar()->value(); }
};

TEST_F(AboutHelp, AboutWindowTextAndDesign) {
    StartNoBoard();
    fmMain->mAbout->trigger();
    ASSERT_TRUE(fmVerInf->Visible());
    EXPECT_EQ(fmVerInf->windowTitle(), "О программе");
    EXPECT_TRUE(fmVerInf->windowFlags() & Qt::Tool);
    EXPECT_EQ(fmVerInf->Panel1->text(), "Версия программы : v3.02");
    EXPECT_TRUE(fmVerInf->Panel1->font().bold());
    // Sizes are given at 96 dpi; the window follows the screen's font resolution (100 dpi here).
    const double dpi = fmVerInf->logicalDpiY();
    const auto at = [dpi](int w, int h) { return QSize(qRound(w * dpi / 96), qRound(h * dpi / 96)); };
    EXPECT_EQ(QFontInfo(fmVerInf->Panel1->font()).pixelSize(), qRound(13 * dpi / 96));
    EXPECT_TRUE(fmVerInf->Memo1->isReadOnly());
    EXPECT_EQ(fmVerInf->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(fmVerInf->bApply->text(), "Закрыть");
    EXPECT_EQ(fmVerInf->bApply->accessibleName(), "Закрыть");

    const QStringList shown = fmVerInf->Memo1->toPlainText().split('\n');
    ASSERT_EQ(static_cast<std::size_t>(shown.size()), ReleaseHistory.size());
    for (std::size_t i = 0; i < ReleaseHistory.size(); ++i)
        EXPECT_EQ(shown[static_cast<int>(i)].toStdString(), ReleaseHistory[i]) << "line " << i + 1;

    // Fixed client area, panel and history box in their sizes.
    EXPECT_EQ(fmVerInf->minimumSize(), fmVerInf->maximumSize());
    EXPECT_EQ(fmVerInf->size(), at(383, 313));
    EXPECT_EQ(fmVerInf->Panel1->size(), at(375, 61));
    EXPECT_EQ(fmVerInf->Memo1->size(), at(375, 203));
    // From the top: panel, history, button, none overlapping, all inside the window.
    const QRect panel = fmVerInf->Panel1->geometry();
    const QRect memo = fmVerInf->Memo1->geometry();
    const QRect button = fmVerInf->bApply->geometry();
    EXPECT_LT(panel.bottom(), memo.top());
    EXPECT_LT(memo.bottom(), button.top());
    EXPECT_TRUE(fmVerInf->rect().contains(button));
    EXPECT_GE(button.height(), fmVerInf->bApply->minimumSizeHint().height());
}

// Shown without blocking, over the centre of the main window; every show sets the version line
// again; "Закрыть" hides the window, the menu shows it again.
TEST_F(AboutHelp, AboutShowsNonModalCentredAndCloses) {
    const TScreenAreaScope screen(QRect(0, 0, 1920, 1040)); // room around the main window
    StartNoBoard();
    fmMain->move(260, 170);
    QApplication::processEvents();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        fmMain->mAbout->trigger();
        ASSERT_TRUE(fmVerInf->Visible());
        EXPECT_FALSE(fmVerInf->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(fmMain->isEnabled());
        EXPECT_EQ(fmVerInf->Panel1->text(), "Версия программы : v3.02");
        const QPoint offset = fmVerInf->frameGeometry().center() - fmMain->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();

        // Showing it again while shown keeps it shown, a single window.
        fmMain->mAbout->trigger();
        EXPECT_TRUE(fmVerInf->Visible());

        fmVerInf->Panel1->setText("changed");
        QTest::mouseClick(fmVerInf->bApply, Qt::LeftButton);
        EXPECT_FALSE(fmVerInf->Visible());
        EXPECT_FALSE(fmVerInf->isVisible());
        fmMain->move(40, 30);
        QApplication::processEvents();
    }
    EXPECT_TRUE(Messages.Texts.empty());
}

// F1 and the menu item show the guide's contents page from the program folder, without
// blocking; pages without a named charset are read as UTF-8.
TEST_F(AboutHelp, HelpShowsContentsPageOfProgramFolder) {
    WriteGuide();
    StartNoBoard();
    const QUrl contents = PageUrl(Folder / "Help" / "index.html");
    for (const char* how : {"F1", "menu"}) {
        SCOPED_TRACE(how);
        ASSERT_FALSE(fmHelp->Visible());
        if (std::string(how) == "F1")
            QTest::keyClick(fmMain, Qt::Key_F1);
        else
            fmMain->mHelp->trigger();
        ASSERT_TRUE(fmHelp->Visible());
        EXPECT_EQ(fmHelp->windowTitle(), "Помощь");
        EXPECT_FALSE(fmHelp->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(fmHelp->Browser->source(), contents);
        EXPECT_TRUE(fmHelp->Browser->toPlainText().contains("Содержание справки"));
        EXPECT_EQ(fmHelp->Browser->documentTitle(), "Справка");
        fmHelp->close();
        ActivateMain();
    }
    EXPECT_TRUE(Messages.Texts.empty());
}

// Links to another page's anchor and to an anchor of the same page, the navigation buttons,
// a web link (nothing happens), a missing page (reported, the page stays), and the help item
// going back to the contents page.
TEST_F(AboutHelp, HelpLinksAnchorsAndNavigation) {
    WriteGuide();
    StartNoBoard();
    fmMain->mHelp->trigger();
    ASSERT_TRUE(fmHelp->Visible());
    const QUrl contents = PageUrl(Folder / "Help" / "index.html");
    const QUrl options = PageUrl(Folder / "Help" / "windows.html", "options");
    EXPECT_FALSE(fmHelp->bBack->isEnabled());
    EXPECT_FALSE(fmHelp->bForward->isEnabled());
    EXPECT_EQ(fmHelp->bBack->accessibleName(), "Назад");
    EXPECT_EQ(fmHelp->bForward->accessibleName(), "Вперёд");
    EXPECT_EQ(fmHelp->bContents->accessibleName(), "Содержание");

    ClickLink("windows.html#options");
    EXPECT_EQ(fmHelp->Browser->source(), options);
    EXPECT_TRUE(fmHelp->Browser->toPlainText().contains("Окно «Настройки»")); // CP1251 as it names
    EXPECT_GT(Scrolled(), 0);                                                 // the anchor in view
    EXPECT_TRUE(fmHelp->bBack->isEnabled());

    QTest::mouseClick(fmHelp->bBack, Qt::LeftButton);
    EXPECT_EQ(fmHelp->Browser->source(), contents);
    EXPECT_EQ(Scrolled(), 0);
    EXPECT_TRUE(fmHelp->bForward->isEnabled());
    QTest::mouseClick(fmHelp->bForward, Qt::LeftButton);
    EXPECT_EQ(fmHelp->Browser->source(), options);
    QTest::mouseClick(fmHelp->bContents, Qt::LeftButton);
    EXPECT_EQ(fmHelp->Browser->source(), contents);
    EXPECT_EQ(Scrolled(), 0);

    ClickLink("#bottom");
    EXPECT_EQ(fmHelp->Browser->source(), PageUrl(Folder / "Help" / "index.html", "bottom"));
    EXPECT_GT(Scrolled(), 0);
    QTest::mouseClick(fmHelp->bContents, Qt::LeftButton);
    EXPECT_EQ(fmHelp->Browser->source(), contents);
    EXPECT_EQ(Scrolled(), 0);

    const QUrl before = fmHelp->Browser->source();
    ClickLink("https://example.org/");
    EXPECT_EQ(fmHelp->Browser->source(), before);
    EXPECT_TRUE(Messages.Texts.empty());

    ClickLink("missing.html");
    EXPECT_EQ(fmHelp->Browser->source(), before);
    ASSERT_EQ(Messages.Texts.size(), 1u);
    EXPECT_NE(Messages.Texts[0].find((Folder / "Help" / "missing.html").string()), std::string::npos)
        << Messages.Texts[0];
    EXPECT_TRUE(fmHelp->Browser->toPlainText().contains("Содержание справки"));

    // The help item while the guide is open elsewhere: back to the top of the contents page.
    ClickLink("windows.html#options");
    ASSERT_EQ(fmHelp->Browser->source(), options);
    ActivateMain();
    QTest::keyClick(fmMain, Qt::Key_F1);
    EXPECT_EQ(fmHelp->Browser->source(), contents);
    EXPECT_EQ(Scrolled(), 0);
    EXPECT_TRUE(fmHelp->Visible());
}

// Without the guide: the error names the missing file and no window appears; a guide that
// vanished while its window was closed is reported the same way.
TEST_F(AboutHelp, MissingHelpReportedNothingShown) {
    StartNoBoard();
    const std::string expected = "Не найден файл справки " + (Folder / "Help" / "index.html").string();
    QTest::keyClick(fmMain, Qt::Key_F1);
    EXPECT_FALSE(fmHelp->Visible());
    EXPECT_FALSE(fmHelp->isVisible());
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{expected});

    WriteGuide();
    fmMain->mHelp->trigger();
    ASSERT_TRUE(fmHelp->Visible());
    fmHelp->close();
    fs::remove(Folder / "Help" / "index.html");
    Messages.Texts.clear();
    fmMain->mHelp->trigger();
    EXPECT_FALSE(fmHelp->Visible());
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{expected});
}

// The guide of the program folder: F1 shows its contents page; every page reachable from it
// reads as Russian text, and every link between the pages leads to a page and an anchor that
// exist.
TEST_F(AboutHelp, ShippedGuideLinksResolve) {
    const fs::path shipped = fs::path(VIRELM_BIN_DIR) / "Help";
    if (!fs::exists(shipped / "index.html"))
        GTEST_SKIP() << "no guide in " << shipped;
    fs::create_directory_symlink(shipped, Folder / "Help");
    StartNoBoard();
    QTest::keyClick(fmMain, Qt::Key_F1);
    ASSERT_TRUE(fmHelp->Visible());
    EXPECT_TRUE(Messages.Texts.empty());
    ASSERT_EQ(fmHelp->Browser->source(), PageUrl(Folder / "Help" / "index.html"));

    struct TLink {
        QUrl from, to;
    };
    std::map<QString, QStringList> anchors; // page file -> its anchor names
    std::vector<TLink> links;
    std::vector<QUrl> pending{fmHelp->Browser->source()};
    while (!pending.empty()) {
        const QUrl page = pending.back();
        pending.pop_back();
        if (anchors.count(page.toLocalFile()) != 0)
            continue;
        SCOPED_TRACE(page.toLocalFile().toStdString());
        fmHelp->Browser->setSource(page);
        ASSERT_EQ(fmHelp->Browser->source(), page);
        EXPECT_FALSE(fmHelp->Browser->documentTitle().isEmpty());
        EXPECT_TRUE(ReadsAsRussian(fmHelp->Browser->toPlainText()));
        QStringList& names = anchors[page.toLocalFile()];
        for (QTextBlock block = fmHelp->Browser->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                names += format.anchorNames();
                if (!format.isAnchor() || format.anchorHref().isEmpty())
                    continue;
                const QUrl to = page.resolved(QUrl(format.anchorHref()));
                links.push_back({page, to});
                if (to.isLocalFile() && QFileInfo(to.toLocalFile()).suffix() == "html")
                    pending.push_back(to.adjusted(QUrl::RemoveFragment));
            }
        }
    }
    EXPECT_GT(anchors.size(), 1u);
    int anchored = 0;
    for (const auto& [from, to] : links) {
        if (!to.isLocalFile())
            continue;
        SCOPED_TRACE(from.fileName().toStdString() + " -> " + to.toString().toStdString());
        EXPECT_TRUE(QFileInfo(to.toLocalFile()).isFile());
        if (!to.fragment().isEmpty() && anchors.count(to.toLocalFile()) != 0) {
            EXPECT_TRUE(anchors[to.toLocalFile()].contains(to.fragment()));
            ++anchored;
        }
    }
    EXPECT_GT(anchored, 0);
}

// Renders both windows for a look (VIRELM_RENDER_DIR names the folder; skipped without it).
TEST_F(AboutHelp, RenderWindows) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    // The program folder's guide when it is built, otherwise the small one.
    const fs::path shipped = fs::path(VIRELM_BIN_DIR) / "Help";
    const bool own = !fs::exists(shipped / "index.html");
    if (own)
        WriteGuide();
    else
        fs::create_directory_symlink(shipped, Folder / "Help");
    StartNoBoard();
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    const auto save = [&](QWidget* window, const std::string& name) {
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(
            QString::fromStdString(std::string(dir) + "/" + name + "-" + scale + ".png")));
    };
    fmMain->mAbout->trigger();
    save(fmVerInf, "about");
    fmVerInf->Memo1->verticalScrollBar()->setValue(fmVerInf->Memo1->verticalScrollBar()->maximum());
    save(fmVerInf, "about-end");
    fmMain->mHelp->trigger();
    save(fmHelp, "help");
    if (own)
        ClickLink("windows.html#options");
    else
        fmHelp->FollowLink(QUrl("main.html"));
    save(fmHelp, "help-page");
}

} // namespace
