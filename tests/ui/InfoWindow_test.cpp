// The information window of the demultiplexer: a tool window without a close box, the report
// loaded into its memo as UTF-8 or CP1251, "Закрыть" hiding it, and its place on the main window.
#include "AppWindows.h"
#include "CaseName.h"
#include "ScratchDir.h"
#include "TestApp.h"
#include "fmInfo.h"
#include "fmMain.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

class InfoWindow : public TQtTest {
  protected:
    void SetUp() override { Window.emplace(); }
    void TearDown() override { Window.reset(); }

    std::string WriteReport(const std::string& bytes) {
        const std::string path = Scratch.File("Rep.txt");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    testsupport::TScratchDir Scratch{"info"};
    std::optional<TfmInfo> Window;
};

TEST_F(InfoWindow, ToolWindowWithoutCloseBox) {
    EXPECT_EQ(Window->objectName(), "fmInfo");
    EXPECT_EQ(Window->windowTitle(), QString::fromUtf8(" Информация"));
    const Qt::WindowFlags flags = Window->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    ASSERT_NE(Window->Memo, nullptr);
    EXPECT_EQ(Window->Memo->objectName(), "Memo");
    EXPECT_TRUE(Window->Memo->isReadOnly());
    EXPECT_FALSE(Window->Memo->accessibleName().isEmpty());
    ASSERT_NE(Window->bApply, nullptr);
    EXPECT_EQ(Window->bApply->objectName(), "bApply");
    EXPECT_EQ(Window->bApply->text(), QString::fromUtf8("Закрыть"));
    EXPECT_TRUE(Window->bApply->font().bold());
    EXPECT_FALSE(Window->Memo->font().bold());
}

struct ReportCase {
    const char* name;
    std::string bytes;    // the report file; "missing" when absent
    const char* expected; // the memo's text
};

class InfoReports : public InfoWindow, public ::testing::WithParamInterface<ReportCase> {};

// The memo holds the file's lines and then an empty line, whatever it held before; the window
// stays hidden.
TEST_P(InfoReports, MemoHoldsTheFileThenAnEmptyLine) {
    const ReportCase& c = GetParam();
    Window->Memo->setPlainText("earlier report");
    const std::string path = c.bytes == "missing" ? Scratch.File("absent.txt") : WriteReport(c.bytes);
    Window->ShowInfo(path);
    const std::string expected =
        std::string(c.expected) == "missing" ? "Файл " + path + " не найден!\n" : std::string(c.expected);
    EXPECT_EQ(Window->Memo->toPlainText().toStdString(), expected);
    EXPECT_FALSE(Window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Files, InfoReports,
    ::testing::Values(ReportCase{"utf8_crlf", "Кадр найден\r\nДлина 256\r\n", "Кадр найден\nДлина 256\n"},
                      // "Кадр" in CP1251, lines ended by LF, the last one without an end.
                      ReportCase{"cp1251_lf", "\xCA\xE0\xE4\xF0\nok", "Кадр\nok\n"},
                      ReportCase{"empty", "", ""}, ReportCase{"missing", "missing", "missing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InfoWindow, CloseButtonHides) {
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&*Window));
    QTest::mouseClick(Window->bApply, Qt::LeftButton);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_FALSE(Window->Visible());
}

// The program's instance stands centred on the main window when shown. With VIRELM_SHOT_DIR set,
// it is written there as a PNG for a look.
TEST(InfoWindowInProgram, CentredOnMainWindow) {
    TestApp();
    CreateWindows();
    struct Cleanup {
        ~Cleanup() { DestroyWindows(); }
    } cleanup;
    ASSERT_NE(fmInfo, nullptr);
    fmMain->setGeometry(120, 80, 900, 640);
    testsupport::TScratchDir scratch("info");
    const std::string path = scratch.File("Rep.txt");
    std::ofstream(path, std::ios::binary)
        << "Описание кадра: " << scratch.File("frame.txt") << "\nДлина кадра 256 бит\nСинхрослово найдено\n";
    fmInfo->ShowInfo(path);
    fmInfo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fmInfo));
    const QPoint offset = fmInfo->frameGeometry().center() - fmMain->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);
    EXPECT_GE(fmInfo->bApply->width(), fmInfo->bApply->minimumSizeHint().width());
    EXPECT_TRUE(fmInfo->rect().contains(fmInfo->bApply->geometry()));
    if (const char* dir = std::getenv("VIRELM_SHOT_DIR")) {
        const QString scale =
            qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR") : "1";
        EXPECT_TRUE(fmInfo->grab().save(QString("%1/fmInfo-%2.png").arg(dir).arg(scale)));
    }
    fmInfo->bApply->click();
    EXPECT_FALSE(fmInfo->isVisible());
}

} // namespace
