// An operator's session on the simulated board at its real pace, through the controls alone:
// tune a channel and watch its lamps and read-outs follow, record two channels to files and one
// to shared memory, stop, and find the files and the exported blocks equal to the streams.
#include "MainGlobals.h"
#include "MyLedRect.h"
#include "RecordedStreams.h"
#include "StartupFixture.h"
#include "board/RWThread_DMD.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "platform/pondlink/pondlink.h"
#include "platform/pondlink/pondlink_reader.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <unistd.h>

namespace fs = std::filesystem;
using virelm::sim::SimBoardControl;

namespace {

constexpr std::uint8_t Dev = 0;

class TOperatorSession : public TStartup {
  protected:
    void SetUp() override {
        TStartup::SetUp();
        Start(Dev);
        ASSERT_FALSE(Exits.exitCode());
        ASSERT_NE(BoardObj, nullptr);
        fmOptions->SavePath = (Folder / "Data" / "").string();
    }
    void TearDown() override {
        if (fmMain != nullptr && fmMain->RecStarted)
            fmMain->bMRecStop->click();
        TStartup::TearDown();
    }

    static bool Wait(const std::function<bool()>& done) { return QTest::qWaitFor(done, 15000); }

    // Types text into a box and presses Enter, as the operator does.
    static void Type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void Choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void ClickRow(QListWidget* list, int row) {
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Ticks a channel of the record list for recording in `format`.
    void MarkForRecording(int row, int format) {
        ClickRow(fmMain->clbMRec, row);
        Choose(fmMain->cbMRecSource, format);
        fmMain->clbMRec->item(row)->setCheckState(Qt::Checked);
    }
    TRWThread_DMD& Reader(int ch) { return *fmMain->DMDRWThreadObj[ch]; }
};

TEST_F(TOperatorSession, TunesWatchesRecordsAndExports) {
    // Tune channel 3 (row 2): carrier 1010000 kHz, clock 500 kHz.
    fmMain->MainPageControl->setCurrentIndex(0);
    ClickRow(fmMain->lbNumChannel, 2);
    ASSERT_EQ(BoardObj->CurrentChannel, 2);
    Type(fmMain->edCFreq, "1000");
    Type(fmMain->edMCarrFreq, "1010000");
    Type(fmMain->edMClockFreq, "500");
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_DOUBLE_EQ(BoardObj->MCCarrFreq[2], 1010000.0);
    EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[2], 500.0);

    // The lamps go green and the read-outs show what was set.
    ASSERT_TRUE(Wait([] {
        return fmMain->iLedMDems[2]->Active() && fmMain->iLedMVN->Active() && fmMain->iLedMTH->Active() &&
               fmMain->edMCarrFreqMon->text() == "1010000.0000" &&
               fmMain->edMClockFreqMon->text() == " 500.0000";
    })) << fmMain->edMCarrFreqMon->text().toStdString()
        << " / " << fmMain->edMClockFreqMon->text().toStdString();
    EXPECT_TRUE(fmMain->iLedRectangle1->Active()); // ADC not overloaded

    // Record channels 1 and 3 to files (mask op*.pcm), 65536-byte blocks.
    fmMain->MainPageControl->setCurrentIndex(2);
    Choose(fmMain->ComboBox1, 1);
    ASSERT_EQ(BoardObj->DMDBufSize[0], 1);
    Choose(fmMain->cbMRecDest, 0);
    MarkForRecording(0, 3);
    MarkForRecording(2, 3);
    Type(fmMain->edMRecFileName, "op*.pcm");
    fmMain->bMRecStart->click();
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    const auto settings0 = SimBoardControl::Settings(Dev, 0);
    const auto settings2 = SimBoardControl::Settings(Dev, 2);
    ASSERT_TRUE(Wait([&] { return Reader(0).RecSize >= 3 * 65536 && Reader(2).RecSize >= 3 * 65536; }));
    ASSERT_TRUE(Wait([] { return fmMain->sgRecSize->item(2, 0)->text().endsWith("кБ"); }));
    fmMain->bMRecStop->click();
    ASSERT_FALSE(fmMain->RecStarted);

    const fs::path data = Folder / "Data";
    EXPECT_TRUE(fs::exists(data / "tst.pcm"));
    for (const auto& [file, settings] :
         {std::pair{"op_CH1.pcm", settings0}, std::pair{"op_CH3.pcm", settings2}}) {
        SCOPED_TRACE(file);
        const std::vector<std::uint8_t> bytes = ReadAll(data / file);
        ASSERT_GE(bytes.size(), 3u * 65536);
        ASSERT_EQ(bytes.size() % 65536, 0u);
        // The first block after the start is dropped.
        EXPECT_EQ(bytes, ExpectedBlocks(settings, 1, 1 + bytes.size() / 65536, 65536));
    }

    // Export channel 5 (row 4) to shared memory and read it as another program would.
    fmMain->clbMRec->item(0)->setCheckState(Qt::Unchecked);
    fmMain->clbMRec->item(2)->setCheckState(Qt::Unchecked);
    Choose(fmMain->cbMRecDest, 1);
    MarkForRecording(4, 3);
    fmMain->bMRecStart->click();
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    const auto settings4 = SimBoardControl::Settings(Dev, 4);
    PondReader* pond = PondOpenChannel(4);
    ASSERT_NE(pond, nullptr);
    std::vector<std::uint8_t> block(65536);
    for (std::uint64_t n = 0; n < 3; ++n) {
        ASSERT_TRUE(Wait([&] { return PondBlocksWritten(pond) > n; }));
        ASSERT_EQ(PondReadBlock(pond, n, block.data()), POND_READ_OK) << n;
        // Block n of the export is block n + 1 of the stream.
        EXPECT_EQ(block, SimBoardControl::ExpectedBlock(settings4, n + 1, 65536)) << n;
    }
    PondCloseChannel(pond);
    fmMain->bMRecStop->click();
    EXPECT_EQ(PondOpenChannel(4), nullptr); // disconnected
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    for (int ch : {0, 2, 4})
        EXPECT_EQ(SimBoardControl::Stats(Dev, ch).overruns, 0u) << ch;
}

} // namespace
