// The windows as the reader threads reach them.
#include "AppWindows.h"
#include "ScratchDir.h"
#include "TestApp.h"
#include "WindowSinks.h"
#include "fmHistogramm.h"
#include "fmMain.h"
#include "fmPUInfo.h"
#include "fmPanorama.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"
#include "platform/MessageRecorder.h"
#include "platform/Services.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Each test gets freshly built windows and a recorder in place of the message service. TearDown
// undoes SetUp in reverse order.
class Sinks : public TQtTest {
  protected:
    void SetUp() override {
        // SetMessageService returns the previous service, which old keeps so TearDown can put it
        // back.
        old = platform::SetMessageService(&messages);
        CreateWindows();
    }
    void TearDown() override {
        DestroyWindows();
        platform::SetMessageService(old);
    }

    TWindowSinks sinks;
    platform::MessageRecorder messages;
    platform::MessageService* old = nullptr;
};

TEST_F(Sinks, VisibleDisplaysFollowShowAndHide) {
    EXPECT_EQ(sinks.VisibleDisplays(), 0u);
    fmSpectr->show();
    // The result is compared with single db values, so only the one shown display may count.
    EXPECT_EQ(sinks.VisibleDisplays(), uint32_t{dbSpectr});
    // One display at a time: showing the histogram closes the spectrum.
    fmHistogramm->show();
    EXPECT_EQ(sinks.VisibleDisplays(), uint32_t{dbHistogramm});
    // Asked from another thread, as the IQ reader does.
    uint32_t fromReader = 0;
    // The lambda captures by reference, and join comes before the check so the thread's write to
    // fromReader is finished.
    std::thread reader([&] { fromReader = sinks.VisibleDisplays(); });
    reader.join();
    EXPECT_EQ(fromReader, uint32_t{dbHistogramm});
    fmVectDiag->show();
    EXPECT_EQ(sinks.VisibleDisplays(), uint32_t{dbVectDiag});
    fmPanorama->show();
    EXPECT_EQ(sinks.VisibleDisplays(), uint32_t{dbPanorama});
    fmPanorama->close();
    EXPECT_EQ(sinks.VisibleDisplays(), 0u);
}

TEST_F(Sinks, RecordSizeCellOfTheIqRecording) {
    // The row index selects the row of sgRecSize, and the text goes into column 0. Row 1 stays
    // empty.
    sinks.ShowRecSizeIQ(2, "2 кБ");
    EXPECT_EQ(fmMain->sgRecSize->item(2, 0)->text(), QString::fromUtf8("2 кБ"));
    EXPECT_EQ(fmMain->sgRecSize->item(1, 0)->text(), "");
    // The table has 16 rows, 0 to 15, so row 16 writes nothing and adds no row.
    sinks.ShowRecSizeIQ(16, "0 кБ"); // no such row: ignored
    EXPECT_EQ(fmMain->sgRecSize->rowCount(), 16);
}

TEST_F(Sinks, SearchWindowProgressAndReport) {
    // BeginSearch puts its line in the memo, and ShowSearchInfo adds the next one after a blank
    // line.
    fmPUInfo->BeginSearch(0, 3); // shows "Накопление..."
    sinks.ShowSearchInfo("Поиск...");
    EXPECT_EQ(fmPUInfo->Memo->toPlainText(), QString::fromUtf8("Накопление...\n\nПоиск...\n"));

    // The analyser writes its report in CP1251 with CR LF.
    const testsupport::TScratchDir dir("virelmm-ui");
    const std::filesystem::path report = dir.File("Out.txt");
    {
        // Binary mode keeps the CR LF bytes as written.
        std::ofstream out(report, std::ios::binary);
        out << "\xCA\xEE\xE4: R=1/2\r\n\xC3\xEE\xF2\xEE\xE2\xEE\r\n"; // "Код: R=1/2", "Готово"
    }
    // The report replaces the progress text, with each CR LF read as one line break.
    sinks.ShowSearchReport(report.string());
    EXPECT_EQ(fmPUInfo->Memo->toPlainText(), QString::fromUtf8("Код: R=1/2\nГотово\n"));

    // After "Закрыть" a late line or report of that search goes nowhere.
    fmPUInfo->bApplyClick();
    EXPECT_FALSE(fmPUInfo->Visible());
    sinks.ShowSearchInfo("Поиск...");
    sinks.ShowSearchReport(report.string());
    EXPECT_EQ(fmPUInfo->Memo->toPlainText(), QString::fromUtf8("Код: R=1/2\nГотово\n"));
}

TEST_F(Sinks, LoadingAReportDoesNotShowTheWindow) {
    const testsupport::TScratchDir dir("virelmm-ui");
    const std::filesystem::path report = dir.File("Out.txt");
    std::ofstream(report, std::ios::binary) << "R=1/2\r\n";
    // ShowInfoF fills the memo from the file but leaves the window hidden.
    fmPUInfo->ShowInfoF(report.string());
    EXPECT_EQ(fmPUInfo->Memo->toPlainText(), QString::fromUtf8("R=1/2\n"));
    EXPECT_FALSE(fmPUInfo->Visible());
}

TEST_F(Sinks, RecordErrorReturnsAtOnceAndShowsBoxFromLoop) {
    sinks.ShowRecordError("Не удалось создать файл");
    // Zero right after the call shows the box is queued, not shown inside ShowRecordError.
    EXPECT_EQ(messages.count(), 0u);
    // Running the event loop for 20 ms lets the queued box come up.
    QTest::qWait(20);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Не удалось создать файл"});
}

} // namespace
