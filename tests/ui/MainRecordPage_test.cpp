// The main window's recording page on the simulated board: file naming and its refusals, the
// file and shared-memory roads end to end, the format rules, the size texts, the locks, the block
// size, the viewers and the page switch.
#include "AppWindows.h"
#include "MainGlobals.h"
#include "RecordedStreams.h"
#include "StartupFixture.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "fmHistogramm.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "fmVectDiag.h"
#include "platform/ProcessLauncherRecorder.h"
#include "platform/Services.h"
#include "platform/pondlink/pondlink.h"
#include "platform/pondlink/pondlink_layout.h"
#include "platform/pondlink/pondlink_reader.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <unistd.h>

namespace fs = std::filesystem;
using virelm::sim::SimBoardControl;

namespace {

// Dev is the simulated board index that Start and every SimBoardControl call use. IQ is the stream
// index under which SimBoardControl steps and reports the IQ stream, next to the channel streams
// 0..15.
constexpr std::uint8_t Dev = 0;
constexpr int IQ = 16;

// Expected message texts are compared whole against Messages.Texts, so any change to the
// application's wording must be made here too. The long format text comes from the format box and
// from a start; the short one comes from the copy menu items.
const std::string MaskNoStar = "В маске файла должен присутствовать символ \" * \" (звёздочка)!";
const std::string BadMask = "Неверное имя маски файла или пути к файлу!";
const std::string MaskFolder = "Маска файла не должна содержать имя папки!";
const std::string FormatOnceLong =
    "Формат данных \"АЦП\", \"I/Q - 8 бит\", \"I/Q - 16 бит\" можно выставить только для одного из 16 "
    "каналов! Проверьте, возможно в настройках какого-либо канал указан один из этих форматов.";
const std::string FormatOnceShort =
    "Формат данных \"АЦП\", \"I/Q - 8 бит\", \"I/Q - 16 бит\" можно выставить только для одного из 16 "
    "каналов!";
const std::string DisplayOpen =
    "Запись в формате \"АЦП\", \"I/Q - 8 бит\" или \"I/Q - 16 бит\" невозможна при открытом окне "
    "просмотра! Закройте окно просмотра.";

// Open descriptors of this process on `path`.
int OpenCount(const fs::path& path) {
    // Canonicalises the path so it compares equal to the symlink targets under /proc/self/fd.
    // Errors go into error codes, so a descriptor that closes during the scan, or a missing /proc,
    // counts as no match rather than throwing.
    int n = 0;
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(path, ec);
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code ec2;
        if (fs::read_symlink(e.path(), ec2) == target)
            ++n;
    }
    return n;
}

// Returns the path of a helper program that sits next to the test executable. The overload without
// an error code throws if /proc/self/exe cannot be read.
std::string HelperProgram(const std::string& name) {
    return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Fixture that starts the simulated board, swaps in a recording process launcher so viewer
// launches are logged rather than run, and opens the recording page with Data as the save folder.
class TRecordPage : public TStartup {
  protected:
    void SetUp() override {
        TStartup::SetUp();
        // The previous launcher is kept so TearDown can put it back for the tests that follow.
        OldLauncher = platform::SetLauncher(&Launcher);
        Start(Dev);
        // An ASSERT inside SetUp ends the test before its body runs if startup failed.
        ASSERT_FALSE(Exits.exitCode());
        ASSERT_NE(BoardObj, nullptr);
        // The producers wait for the test's steps.
        SimBoardControl::SetManualStepping(true);
        // Drops messages shown during startup, so each test sees only the messages its own steps
        // produce.
        Messages.Texts.clear();
        Data = Folder / "Data";
        // Appending an empty path component gives Data with a trailing separator, which is the
        // form the page expects from the options.
        fmOptions->SavePath = (Data / "").string();
        // Page index 2 is the recording page that every test here drives.
        fmMain->MainPageControl->setCurrentIndex(2);
    }
    void TearDown() override {
        // A recording still running is stopped before the windows are destroyed, so its readers
        // and timers end while their owner exists.
        if (fmMain != nullptr && fmMain->RecStarted)
            fmMain->bMRecStopClick();
        DestroyWindows();
        // Every channel is disconnected from shared memory, so a segment exported by one test
        // cannot be seen by the next.
        for (int c = 0; c < ChannelCount; ++c)
            DisconnectSharedMem(0, c);
        platform::SetLauncher(OldLauncher);
        TStartup::TearDown();
    }

    // The operator's choices, by the page's controls.
    void Select(int row) { fmMain->clbMRec->setCurrentRow(row); }
    // During a recording, changing a check state starts or stops that channel, as the tests below
    // show; outside a recording it only marks the channel.
    void Tick(int row, bool on) {
        fmMain->clbMRec->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Selects the row first, because the format box applies to the current channel. The change
    // handler is called directly, so the test does not depend on a signal connection.
    void Format(int row, int format) {
        Select(row);
        fmMain->cbMRecSource->setCurrentIndex(format);
        fmMain->cbMRecSourceChange();
    }
    // Sets the format before ticking, so a tick made during a recording starts the channel with
    // the chosen format.
    void Record(int row, int format) {
        Format(row, format);
        Tick(row, true);
    }
    void Dest(int dest) {
        fmMain->cbMRecDest->setCurrentIndex(dest);
        fmMain->cbMRecDestChange();
    }
    void Mask(const QString& mask) { fmMain->edMRecFileName->setText(mask); }
    // Block size code of all channels by the block-size box (DMA restarts).
    void BlockCode(int code) {
        fmMain->ComboBox1->setCurrentIndex(code);
        fmMain->ComboBox1Change();
    }
    // Reference to the channel's demodulator reader thread inside the main window; it stays valid
    // while the window exists.
    TRWThread_DMD& Reader(int ch) { return *fmMain->DMDRWThreadObj[ch]; }
    TRWThread_IQ& IQReader() { return *fmMain->IQRWThreadObj; }
    // Text of the size grid's first column for the row, which SyncTimerTimer1 fills.
    QString Cell(int row) { return fmMain->sgRecSize->item(row, 0)->text(); }
    // Waits up to 10 seconds while processing events; it returns false on timeout, so callers wrap
    // it in ASSERT.
    static bool Wait(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

    // Steps n blocks of the channel and waits until its reader has taken them all.
    void Steps(int ch, int n) {
        // Checks one block at a time: the reader must empty the pending count, and the block
        // counter must rise by exactly one. A step that produces no block, or produces two, fails
        // here rather than in the file contents.
        for (int i = 0; i < n; ++i) {
            const std::uint64_t before = SimBoardControl::Stats(Dev, ch).blocks;
            ASSERT_TRUE(SimBoardControl::Step(Dev, ch)) << ch;
            ASSERT_TRUE(Wait([&] { return SimBoardControl::Stats(Dev, ch).pending == 0; })) << ch;
            ASSERT_EQ(SimBoardControl::Stats(Dev, ch).blocks, before + 1);
        }
    }

    // Controls that the recording locks from "Пуск" to "Стоп".
    std::vector<QWidget*> LockedWidgets() const {
        // Widgets a running recording must disable; ExpectLocked checks that each one is disabled
        // exactly while locked.
        return {fmMain->bMRecStart, fmMain->cbMRecSource, fmMain->ComboBox1, fmMain->cbMRecDest,
                fmMain->edMRecFileName};
    }
    std::vector<QAction*> LockedActions() const {
        std::vector<QAction*> actions{fmMain->pmRecFormat->menuAction(), fmMain->pmCheckAll,
                                      fmMain->pmUncheckAll};
        // These menu actions may be null, and only the ones that exist are checked.
        for (QAction* a :
             {fmMain->mPanorama, fmMain->mSpectr, fmMain->mHistogramm, fmMain->mConfig, fmMain->mOpenConf})
            if (a != nullptr)
                actions.push_back(a);
        return actions;
    }
    // The Stop button is checked the other way round: it is enabled only while the page is locked.
    void ExpectLocked(bool locked) {
        for (QWidget* w : LockedWidgets())
            EXPECT_EQ(w->isEnabled(), !locked) << w->objectName().toStdString();
        for (QAction* a : LockedActions())
            EXPECT_EQ(a->isEnabled(), !locked) << a->text().toStdString();
        EXPECT_EQ(fmMain->bMRecStop->isEnabled(), locked);
    }

    // Records each launch request and can queue a result for it, which the viewer tests use to
    // fake a failed start.
    platform::ProcessLauncherRecorder Launcher;
    platform::ProcessLauncher* OldLauncher = nullptr;
    fs::path Data;
};

// File naming --------------------------------------------------------------------------------

struct NameCase {
    const char* name;
    const char* mask;
    int channel; // 0..15
    const char* file;
};

// Lets gtest print a parameter by its name instead of a byte dump.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordNames : public TRecordPage, public ::testing::WithParamInterface<NameCase> {};

// For mask "rec*" and channel 0, the star becomes "_CH" followed by the channel number plus one,
// so the file is "rec_CH1" in Data.
TEST_P(RecordNames, EveryStarBecomesTheChannelInsideTheFolder) {
    const NameCase& c = GetParam();
    // A folder without its trailing separator gets one.
    fmOptions->SavePath = Data.string();
    Mask(c.mask);
    fmMain->bMRecStartClick();
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_EQ(Reader(c.channel).FileName.Get(), (Data / c.file).string());
    // The mask is kept as typed, with its star, not as any expanded name.
    EXPECT_EQ(fmMain->RecFName, c.mask);
    // Starting a recording leaves a probe file "tst.pcm" in the folder.
    EXPECT_TRUE(fs::exists(Data / "tst.pcm"));
}

// Each case gives mask, channel index and the expected file name. With two stars and index 11,
// each star becomes "_CH12". The dot cases check that leading or repeated dots are accepted as
// plain characters.
INSTANTIATE_TEST_SUITE_P(Masks, RecordNames,
                         ::testing::Values(NameCase{"Plain", "rec*", 0, "rec_CH1"},
                                           NameCase{"Third", "rec*", 2, "rec_CH3"},
                                           NameCase{"TwoStars", "a*b*", 11, "a_CH12b_CH12"},
                                           NameCase{"Extension", "rec*.pcm", 15, "rec_CH16.pcm"},
                                           // Dots inside a name are no parent folder.
                                           NameCase{"DotsInside", "rec..*", 4, "rec.._CH5"},
                                           NameCase{"DotsFirst", "..*", 1, ".._CH2"},
                                           NameCase{"DotsLast", "*..", 0, "_CH1.."}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two blocks per channel, with the first one dropped, leave 1024 bytes in each file. The folder
// must then hold exactly the two channel files and the probe file, sorted by name.
TEST_F(TRecordPage, TickedChannelsRecordIntoTheirFilesAndTheProbeFileStays) {
    BlockCode(7); // 1024-byte blocks
    Record(0, 3);
    Record(2, 3);
    Mask("rec*");
    fmMain->bMRecStartClick();
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    Steps(0, 2);
    Steps(2, 2);
    ASSERT_TRUE(Wait([&] { return Reader(0).RecSize == 1024 && Reader(2).RecSize == 1024; }));
    fmMain->bMRecStopClick();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Data))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"rec_CH1", "rec_CH3", "tst.pcm"}));
}

// Refusals of a file start ---------------------------------------------------------------------

struct RefusalCase {
    // folder is joined to the program folder Folder. text points to the one message the refusal
    // must show.
    const char* name;
    const char* mask;
    const char* folder; // below the program folder; nullptr: empty recording folder
    const std::string* text;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordRefusals : public TRecordPage, public ::testing::WithParamInterface<RefusalCase> {};

// After a refused start the controls stay locked and Stop is still needed to unlock them. The
// later tick checks that the refusal left no half-running recording that a new channel could join.
TEST_P(RecordRefusals, NothingStartsAndTheControlsStayLockedUntilStop) {
    const RefusalCase& c = GetParam();
    fmOptions->SavePath = c.folder ? (Folder / c.folder).string() : "";
    Record(0, 3);
    Mask(c.mask);
    fmMain->bMRecStartClick();
    // Exactly one message is expected, so a refusal must not also produce a second warning.
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{*c.text});
    EXPECT_FALSE(fmMain->RecStarted);
    EXPECT_FALSE(Reader(0).Go);
    EXPECT_EQ(BoardObj->DMDChannel[0].Enable, 0);
    ExpectLocked(true);
    // A tick after a refused start starts nothing either.
    Record(4, 3);
    EXPECT_FALSE(Reader(4).Go);
    // Nothing was written outside the recording folder.
    EXPECT_FALSE(fs::exists(Folder / "rec_CH1"));
    EXPECT_FALSE(fs::exists(Folder / "tst.pcm"));
    fmMain->bMRecStopClick();
    ExpectLocked(false);
}

// Forward slashes and backslashes both count as folder separators in a mask. An empty save path
// and a folder that does not exist both give the same bad-path message.
INSTANTIATE_TEST_SUITE_P(Masks, RecordRefusals,
                         ::testing::Values(RefusalCase{"NoStar", "rec", "Data/", &MaskNoStar},
                                           RefusalCase{"ParentFolder", "../rec*", "Data/", &MaskFolder},
                                           RefusalCase{"Subfolder", "sub/rec*", "Data/", &MaskFolder},
                                           RefusalCase{"Backslash", "sub\\rec*", "Data/", &MaskFolder},
                                           RefusalCase{"DotDotFolder", "..\\rec*", "Data/", &MaskFolder},
                                           RefusalCase{"EmptyFolder", "rec*", nullptr, &BadMask},
                                           RefusalCase{"MissingFolder", "rec*", "NoSuchFolder/", &BadMask}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file road end to end ---------------------------------------------------------------------

TEST_F(TRecordPage, TwoChannelsRecordExactlyTheirStreamsWithoutTheFirstBlock) {
    BlockCode(7); // 1024-byte blocks
    Record(1, 3);
    Record(5, 3);
    Mask("rec*");
    fmMain->bMRecStartClick();
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_TRUE(fmMain->RecStarted);
    EXPECT_TRUE(fmMain->SyncTimer1->Enabled());
    for (int ch : {1, 5}) {
        // Both streams start at ring position 0, so blocks numbered from 1 are the ones after the
        // dropped first block.
        EXPECT_EQ(SimBoardControl::Stats(Dev, ch).ring, 0u);
        EXPECT_EQ(SimBoardControl::Settings(Dev, ch).kind, virelm::sim::StreamKind::DemodSoft);
    }
    // Settings are captured while recording, because ExpectedBlocks rebuilds the stream contents
    // from them.
    const auto settings1 = SimBoardControl::Settings(Dev, 1);
    const auto settings5 = SimBoardControl::Settings(Dev, 5);
    Steps(1, 6); // the first is dropped
    Steps(5, 4);
    // Six blocks minus the dropped one are 5 × 1024 = 5120 bytes; four minus one are 3 × 1024 =
    // 3072 bytes.
    ASSERT_TRUE(Wait([&] { return Reader(1).RecSize == 5 * 1024 && Reader(5).RecSize == 3 * 1024; }));
    // The size timer shows them: 5120 bytes are 5 kB, 3072 bytes 3 kB.
    ASSERT_TRUE(Wait([&] { return Cell(1) == "5 кБ" && Cell(5) == "3 кБ"; }));
    fmMain->bMRecStopClick();
    EXPECT_FALSE(fmMain->RecStarted);
    EXPECT_FALSE(fmMain->SyncTimer1->Enabled());
    EXPECT_EQ(BoardObj->DMDChannel[1].Enable, 0);
    // The file must hold blocks 1 to 5 of the simulated stream exactly, so a missing, repeated or
    // reordered block, or the dropped block 0, changes the comparison.
    EXPECT_EQ(ReadAll(Data / "rec_CH2"), ExpectedBlocks(settings1, 1, 6, 1024));
    EXPECT_EQ(ReadAll(Data / "rec_CH6"), ExpectedBlocks(settings5, 1, 4, 1024));
    EXPECT_EQ(SimBoardControl::Stats(Dev, 1).overruns, 0u);
}

// Channel 4 in format 2 records the IQ stream through the single IQ reader, while channel 1
// records through its demodulator reader.
TEST_F(TRecordPage, AnIQRecordingKeepsItsSizeRowAndItsFileIsClosedAtStop) {
    BlockCode(7);
    Record(1, 3);
    Record(4, 2); // "I/Q - 16 бит": continuous complex baseband
    Mask("rec*");
    fmMain->bMRecStartClick();
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_TRUE(IQReader().Go);
    EXPECT_EQ(IQReader().ChCur, 4);
    EXPECT_EQ(BoardObj->IQChannel.Master, 1);
    EXPECT_EQ(BoardObj->IQChannel.Format, 1);
    // SyncTimer8 stays off in this format, unlike in the ADC format tested below.
    EXPECT_FALSE(fmMain->SyncTimer8->Enabled());
    // While an IQ recording runs, the view menu is disabled, so no display can take the IQ stream.
    if (fmMain->mView != nullptr) {
        EXPECT_FALSE(fmMain->mView->menuAction()->isEnabled());
    }
    const auto iqSettings = SimBoardControl::Settings(Dev, IQ);
    ASSERT_EQ(iqSettings.kind, virelm::sim::StreamKind::IqBaseband);
    const std::uint32_t iqBytes = IQBufBytes;
    // IQ blocks are not dropped, so the expected file starts at the ring position seen at start
    // and covers the next three blocks.
    const std::uint64_t first = SimBoardControl::Stats(Dev, IQ).ring;
    Steps(IQ, 3);
    Steps(1, 2);
    // The expected text comes from the IQ reader's own formatter for three IQ buffers, so the test
    // does not depend on the IQ block size.
    const QString iqText = QString::fromStdString(TRWThread_IQ::RecSizeText(3ull * iqBytes));
    // Two channel-1 blocks, minus the dropped one, are 1024 bytes, which still shows in bytes.
    ASSERT_TRUE(Wait([&] { return Cell(4) == iqText && Cell(1) == "1024 Б"; }));
    // Exactly one descriptor is open on the IQ file while recording, so the check after Stop shows
    // it was closed rather than left open.
    ASSERT_EQ(OpenCount(Data / "rec_CH5"), 1);
    // Ticks of the size timer leave the IQ row to the IQ file.
    ASSERT_TRUE(fmMain->SyncTimer1->Enabled());
    // The timer tick is forced by hand to check that the demodulator size pass does not overwrite
    // row 4 with its own reader's size.
    fmMain->SyncTimerTimer1();
    EXPECT_EQ(Cell(4), iqText);
    fmMain->bMRecStopClick();
    // Closed at "Стоп", without a further block.
    EXPECT_FALSE(IQReader().Go);
    EXPECT_EQ(OpenCount(Data / "rec_CH5"), 0);
    EXPECT_EQ(ReadAll(Data / "rec_CH5"), ExpectedBlocks(iqSettings, first, first + 3, iqBytes));
    EXPECT_EQ(BoardObj->IQChannel.Master, 0);
    if (fmMain->mView != nullptr) {
        EXPECT_TRUE(fmMain->mView->menuAction()->isEnabled());
    }
}

// Format 0 on an unticked channel is allowed before the start; ticking it during the recording
// starts the IQ reader for that channel with board format 2, along with the re-send timer
// SyncTimer8.
TEST_F(TRecordPage, AnAdcChannelTickedDuringARecordingRunsTheResendAndItsUntickStopsIt) {
    Record(0, 3);
    Format(3, 0); // "АЦП - 16 бит", not ticked
    Mask("rec*");
    fmMain->bMRecStartClick();
    ASSERT_TRUE(fmMain->RecStarted);
    EXPECT_FALSE(fmMain->SyncTimer8->Enabled());
    Select(3);
    Tick(3, true);
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_TRUE(BoardObj->RecChEnabled[3]);
    EXPECT_TRUE(fmMain->SyncTimer8->Enabled());
    EXPECT_TRUE(IQReader().Go);
    EXPECT_EQ(IQReader().ChCur, 3);
    EXPECT_EQ(IQReader().FileName.Get(), (Data / "rec_CH4").string());
    EXPECT_EQ(BoardObj->IQChannel.StartStop, 1);
    EXPECT_EQ(BoardObj->IQChannel.Format, 2);
    // A freshly started channel shows its size in kilobytes, not bytes.
    EXPECT_EQ(Cell(3), "0 кБ");
    // The re-send writes the IQ control word for channel 4 every 50 ms.
    SimBoardControl::ClearLogs();
    // Clears the write log and counts writes to that index. Three within the wait show the re-send
    // repeats rather than writing once.
    ASSERT_TRUE(Wait([] {
        int n = 0;
        for (const auto& w : SimBoardControl::Writes())
            n += w.index == 0x160 ? 1 : 0;
        return n >= 3;
    }));
    // Unticking stops the timer, the IQ reader and the board's start flag, but leaves the other
    // channel and the size timer running.
    Tick(3, false);
    EXPECT_FALSE(BoardObj->RecChEnabled[3]);
    EXPECT_FALSE(fmMain->SyncTimer8->Enabled());
    EXPECT_FALSE(IQReader().Go);
    EXPECT_EQ(BoardObj->IQChannel.StartStop, 0);
    // The demodulator channel runs on.
    EXPECT_TRUE(Reader(0).Go);
    EXPECT_TRUE(fmMain->SyncTimer1->Enabled());
    fmMain->bMRecStopClick();
}

// Once the IQ channel is unticked the IQ stream may serve a display; "Стоп" leaves it alone.
TEST_F(TRecordPage, StopAfterTheIQChannelsUntickLeavesTheIQStreamToADisplay) {
    Record(0, 3);
    Format(3, 0);
    Mask("rec*");
    fmMain->bMRecStartClick();
    ASSERT_TRUE(fmMain->RecStarted);
    Select(3);
    Tick(3, true);
    ASSERT_TRUE(IQReader().Go);
    Tick(3, false);
    ASSERT_FALSE(IQReader().Go);
    // With the IQ channel unticked, the view menu is enabled again, so the vector diagram can be
    // opened.
    ASSERT_TRUE(fmMain->mView->menuAction()->isEnabled());
    fmMain->mVectDiag->trigger();
    ASSERT_TRUE(fmVectDiag->Visible());
    // The capture record of the constellation: one block armed per write.
    BoardObj->IQChannel.Master = 1;
    BoardObj->IQChannel.StartStop = 1;
    BoardObj->IQChannel.Format = 0;
    SimBoardControl::ClearLogs();
    fmMain->bMRecStopClick();
    EXPECT_EQ(BoardObj->IQChannel.Master, 1);
    EXPECT_EQ(BoardObj->IQChannel.StartStop, 1);
    for (const auto& w : SimBoardControl::Writes())
        EXPECT_NE(w.index, 0x160u) << "IQ control word written by the stop";
    // Stop still ends the demodulator channel that was recording.
    EXPECT_FALSE(Reader(0).Go);
    fmVectDiag->hide();
}

// A channel ticked mid-recording gets its own reader with first-block dropping set, and its board
// channel is enabled. Three steps minus the dropped block give 2048 bytes.
TEST_F(TRecordPage, ADemodulatorChannelTickedDuringARecordingStartsAloneAndStopsAlone) {
    BlockCode(7);
    Record(0, 3);
    Mask("rec*");
    fmMain->bMRecStartClick();
    Format(6, 3);
    Tick(6, true);
    EXPECT_TRUE(Reader(6).Go);
    EXPECT_TRUE(Reader(6).KillFirstBlock);
    EXPECT_EQ(BoardObj->DMDChannel[6].Enable, 1);
    const auto settings = SimBoardControl::Settings(Dev, 6);
    Steps(6, 3);
    ASSERT_TRUE(Wait([&] { return Reader(6).RecSize == 2048; }));
    Tick(6, false);
    EXPECT_FALSE(Reader(6).Go);
    EXPECT_EQ(BoardObj->DMDChannel[6].Enable, 0);
    EXPECT_TRUE(Reader(0).Go);
    // Its file holds blocks 1 and 2, and unticking it leaves channel 0 running.
    EXPECT_EQ(ReadAll(Data / "rec_CH7"), ExpectedBlocks(settings, 1, 3, 1024));
    fmMain->bMRecStopClick();
}

// An IQ recording and an open display -----------------------------------------------------------

TEST_F(TRecordPage, AnIQFormatIsRefusedWhileADisplayIsShown) {
    // Channel 2 in format 1 makes the whole start refused while the histogram is shown; channel 0,
    // in a non-IQ format, does not start either.
    Record(0, 3);
    Record(2, 1);
    Mask("rec*");
    fmHistogramm->show();
    ASSERT_TRUE(fmHistogramm->Visible());
    fmMain->bMRecStartClick();
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{DisplayOpen});
    EXPECT_FALSE(fmMain->RecStarted);
    EXPECT_FALSE(Reader(0).Go);
    EXPECT_FALSE(IQReader().Go);
    // Stop unlocks the page after the refused start so the second half can start again.
    fmMain->bMRecStopClick();

    // A tick during a recording: refused, the box unticked again.
    Tick(2, false);
    // With channel 2 unticked, the start succeeds; ticking it during the recording is then refused
    // with the same text, and the box and RecChEnabled go back to unticked.
    fmMain->bMRecStartClick();
    ASSERT_TRUE(Reader(0).Go);
    Messages.Texts.clear();
    Select(2);
    Tick(2, true);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{DisplayOpen});
    EXPECT_FALSE(IQReader().Go);
    EXPECT_EQ(fmMain->clbMRec->item(2)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(BoardObj->RecChEnabled[2]);
    fmHistogramm->hide();
    fmMain->bMRecStopClick();
}

// The shared-memory road -----------------------------------------------------------------------

TEST_F(TRecordPage, AnExportedChannelIsReadByASecondProcess) {
    // Destination 1 sends channel data to shared memory instead of files. No mask is set because
    // no files are written.
    BlockCode(7);
    Dest(1);
    EXPECT_EQ(BoardObj->RecDest, 1);
    Record(9, 3);
    fmMain->bMRecStartClick();
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_TRUE(fmMain->SyncTimer1->Enabled());
    // A nonzero handle means the reader is connected to its segment.
    EXPECT_NE(Reader(9).MemHandle.load(), PondHandle{0});
    const auto settings = SimBoardControl::Settings(Dev, 9);
    // Five steps minus the dropped block leave 4 × 1024 = 4096 bytes exported.
    Steps(9, 5); // the first is dropped
    ASSERT_TRUE(Wait([&] { return Reader(9).RecSize == 4 * 1024; }));
    ASSERT_TRUE(Wait([&] { return Cell(9) == "4 кБ"; }));

    const fs::path dump = Folder / "dump.bin";
    // A separate process opens the segment of channel 9 and copies the four blocks into dump.bin.
    // Its exit code 0 and the file contents show the blocks can be read from outside this process.
    QProcess reader;
    reader.start(QString::fromStdString(HelperProgram("pond_dump")),
                 {"9", "4", QString::fromStdString(dump.string()), "10000"});
    ASSERT_TRUE(reader.waitForFinished(20000));
    EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reader.exitCode(), 0);
    // The dump must equal blocks 1 to 4 of the simulated stream, the same range a file recording
    // would hold.
    EXPECT_EQ(ReadAll(dump), ExpectedBlocks(settings, 1, 5, 1024));

    // The destination stays locked while the export runs.
    EXPECT_FALSE(fmMain->cbMRecDest->isEnabled());
    fmMain->bMRecStopClick();
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    // After Stop the handle is zero and opening the segment from this process fails, so the export
    // did not outlive the recording.
    EXPECT_EQ(Reader(9).MemHandle.load(), PondHandle{0});
    EXPECT_EQ(BoardObj->DMDChannel[9].Enable, 0);
    // Disconnected: the segment is gone.
    EXPECT_EQ(PondOpenChannel(9), nullptr);
}

// Channel 11, ticked during an export with format 5, connects its own segment. The segment's block
// size matches the channel's buffer size ChanBufBytes[11].
TEST_F(TRecordPage, AChannelTickedDuringAnExportConnectsAloneAndItsUntickDisconnectsIt) {
    Dest(1);
    Record(0, 3);
    fmMain->bMRecStartClick();
    ASSERT_TRUE(Reader(0).Go);
    Format(11, 5);
    Tick(11, true);
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_TRUE(Reader(11).Go);
    EXPECT_NE(Reader(11).MemHandle.load(), PondHandle{0});
    EXPECT_EQ(BoardObj->DMDChannel[11].Enable, 1);
    PondReader* segment = PondOpenChannel(11);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(PondBlockBytes(segment), ChanBufBytes[11]);
    // Unticking marks the writer disconnected in the segment header, which the test reads while it
    // still holds the segment open, before closing it.
    Tick(11, false);
    EXPECT_EQ(PondWriterConnected(segment), 0);
    PondCloseChannel(segment);
    EXPECT_FALSE(Reader(11).Go);
    EXPECT_EQ(BoardObj->DMDChannel[11].Enable, 0);
    EXPECT_TRUE(Reader(0).Go);

    // An IQ format cannot be exported: refused, the box unticked again.
    Format(12, 2);
    Tick(12, true);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Формат записи для канал №13 нельзя использовать при "
                                                       "передаче в общую память."});
    EXPECT_FALSE(IQReader().Go);
    EXPECT_EQ(fmMain->clbMRec->item(12)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(BoardObj->RecChEnabled[12]);
    Messages.Texts.clear();
    fmMain->bMRecStopClick();
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_EQ(PondOpenChannel(0), nullptr);
}

// Format 1 on channel 4 is refused for export before any channel connects: channel 1, in format 4,
// is neither started nor given a segment, and the message names "№5".
TEST_F(TRecordPage, AnIQFormatAmongTheTickedChannelsStartsNoChannel) {
    Dest(1);
    Record(1, 4);
    Record(4, 1);
    fmMain->bMRecStartClick();
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Формат записи для канал №5 нельзя использовать при "
                                                       "передаче в общую память."});
    for (int ch : {1, 4})
        EXPECT_FALSE(Reader(ch).Go) << ch;
    EXPECT_EQ(BoardObj->DMDChannel[1].Enable, 0);
    EXPECT_EQ(PondOpenChannel(1), nullptr);
    EXPECT_FALSE(fmMain->RecStarted);
    ExpectLocked(true);
    fmMain->bMRecStopClick();
    ExpectLocked(false);
}

TEST_F(TRecordPage, AChannelWhoseConnectionFailsDoesNotRun) {
    // Another running process holds channel 8's export.
    const std::string name = std::getenv("VIRELM_POND_PREFIX") + std::string("7");
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // Removes the hand-made segment when the test scope ends, including after a failed assertion.
    struct TUnlink {
        std::string name;
        ~TUnlink() { shm_unlink(name.c_str()); }
    } unlink{name};
    // One 4096-byte page is enough to hold the header fields written below.
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(p, MAP_FAILED);
    auto* header = static_cast<PondHeader*>(p);
    header->connected = 1;
    header->writer_pid = static_cast<std::uint32_t>(getppid());
    header->magic = POND_MAGIC;
    munmap(p, 4096);

    // Channel 7 fails to connect and shows the "№8" message, but channel 3 still runs and the
    // recording counts as started.
    Dest(1);
    Record(3, 3);
    Record(7, 3);
    fmMain->bMRecStartClick();
    EXPECT_EQ(Messages.Texts,
              std::vector<std::string>{"Не удалось подключить разделяемую память для канала №8"});
    EXPECT_FALSE(Reader(7).Go);
    EXPECT_EQ(Reader(7).MemHandle.load(), PondHandle{0});
    EXPECT_EQ(BoardObj->DMDChannel[7].Enable, 0);
    EXPECT_TRUE(Reader(3).Go);
    EXPECT_TRUE(fmMain->RecStarted);
    Messages.Texts.clear();
    // Stop disconnects only channel 3, so channel 7's foreign segment gives no warning.
    fmMain->bMRecStopClick();
    // Only the connected channel is disconnected: no warning.
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_FALSE(Reader(3).Go);
}

TEST_F(TRecordPage, TwoIQFormatsFromTheSettingsRefuseTheStart) {
    // Both destinations are checked. Each pass clears messages and ends with Stop, so the next
    // pass starts unlocked.
    for (int dest : {0, 1}) {
        SCOPED_TRACE(dest);
        Messages.Texts.clear();
        Dest(dest);
        Record(0, 3);
        // Writing RecFormat directly bypasses the format box check, so two IQ formats exist at
        // once and only the start can catch them.
        BoardObj->RecFormat[3] = 0; // as a settings file may leave them
        BoardObj->RecFormat[7] = 2;
        Mask("rec*");
        fmMain->bMRecStartClick();
        EXPECT_EQ(Messages.Texts, std::vector<std::string>{FormatOnceLong});
        EXPECT_FALSE(Reader(0).Go);
        EXPECT_FALSE(fmMain->RecStarted);
        fmMain->bMRecStopClick();
    }
}

// Formats ------------------------------------------------------------------------------------

TEST_F(TRecordPage, ASecondIQFormatIsRefusedAndTheBoxShowsTheStoredOne) {
    // Channel 2 holds format 0, so any of formats 0, 1 and 2 on channel 5 is refused, and the box
    // shows channel 5's stored format 4 again.
    Format(2, 0);
    ASSERT_EQ(BoardObj->RecFormat[2], 0);
    Format(5, 4);
    Messages.Texts.clear();
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        Format(5, format);
        EXPECT_EQ(Messages.Texts, std::vector<std::string>{FormatOnceLong});
        EXPECT_EQ(BoardObj->RecFormat[5], 4);
        EXPECT_EQ(fmMain->cbMRecSource->currentIndex(), 4);
        Messages.Texts.clear();
    }
    // The channel that holds it may change it.
    Format(2, 1);
    EXPECT_TRUE(Messages.Texts.empty());
    EXPECT_EQ(BoardObj->RecFormat[2], 1);
}

// Channel 6 holds format 2, so copying it to all channels or to ticked channels is refused, one
// short message per attempt, and no other channel changes.
TEST_F(TRecordPage, CopyingTheFormatRefusesIQFormatsAndCopiesToAllOrTheTicked) {
    for (int c = 0; c < ChannelCount; ++c)
        BoardObj->RecFormat[c] = 3;
    Format(6, 2);
    Messages.Texts.clear();
    fmMain->pmRecForAll->trigger();
    fmMain->pmRecChecked->trigger();
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{FormatOnceShort, FormatOnceShort}));
    for (int c = 0; c < ChannelCount; ++c)
        EXPECT_EQ(BoardObj->RecFormat[c], c == 6 ? 2 : 3) << c;

    // Format 5 is copied only to ticked channels 1 and 9, and channel 6 keeps its own. Format 4 is
    // then copied to every channel.
    Format(6, 5);
    Tick(1, true);
    Tick(9, true);
    fmMain->pmRecChecked->trigger();
    for (int c = 0; c < ChannelCount; ++c)
        EXPECT_EQ(BoardObj->RecFormat[c], (c == 1 || c == 9 || c == 6) ? 5 : 3) << c;
    Format(6, 4);
    fmMain->pmRecForAll->trigger();
    for (int c = 0; c < ChannelCount; ++c)
        EXPECT_EQ(BoardObj->RecFormat[c], 4) << c;
}

// Outside a recording, tick all and untick all change only the boxes and RecChEnabled; no reader
// starts.
TEST_F(TRecordPage, TickAllAndNoneSetEveryBoxAndStartNothing) {
    fmMain->pmCheckAll->trigger();
    for (int c = 0; c < ChannelCount; ++c) {
        EXPECT_TRUE(BoardObj->RecChEnabled[c]);
        EXPECT_EQ(fmMain->clbMRec->item(c)->checkState(), Qt::Checked);
        EXPECT_FALSE(Reader(c).Go);
    }
    fmMain->pmUncheckAll->trigger();
    for (int c = 0; c < ChannelCount; ++c) {
        EXPECT_FALSE(BoardObj->RecChEnabled[c]);
        EXPECT_EQ(fmMain->clbMRec->item(c)->checkState(), Qt::Unchecked);
    }
}

// Sizes, locks, block size -----------------------------------------------------------------------

TEST_F(TRecordPage, SizeTextsAreBytesUpTo1024ThenRoundedKilobytes) {
    // Up to 1024 bytes show in bytes; above that, bytes / 1024 are rounded half to even: 1025
    // gives 1, 1536 (1.5) gives 2, 2560 (2.5) gives 2, 3584 (3.5) gives 4, 1049088 (1024.5) gives
    // 1024.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0 Б"},     {1024, "1024 Б"}, {1025, "1 кБ"},      {1536, "2 кБ"},
        {2560, "2 кБ"}, {3584, "4 кБ"},   {1049088, "1024 кБ"}};
    // Each case goes into the next row's reader, so one timer tick fills all seven rows.
    int row = 0;
    for (const auto& [bytes, text] : cases)
        Reader(row++).RecSize = bytes;
    fmMain->SyncTimerTimer1();
    row = 0;
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Cell(row++).toStdString(), text) << bytes;
}

TEST_F(TRecordPage, TheRecordingLocksItsControlsUntilStop) {
    ExpectLocked(false);
    Record(0, 3);
    Mask("rec*");
    fmMain->bMRecStartClick();
    ASSERT_TRUE(fmMain->RecStarted);
    ExpectLocked(true);
    // An unticked channel's format may change, the destination never.
    Select(5);
    EXPECT_TRUE(fmMain->cbMRecSource->isEnabled());
    EXPECT_FALSE(fmMain->cbMRecDest->isEnabled());
    Select(0);
    EXPECT_FALSE(fmMain->cbMRecSource->isEnabled());
    // Unticking one channel opens its format, not the destination.
    Record(5, 3);
    EXPECT_FALSE(fmMain->cbMRecSource->isEnabled());
    Tick(5, false);
    EXPECT_TRUE(fmMain->cbMRecSource->isEnabled());
    EXPECT_FALSE(fmMain->cbMRecDest->isEnabled());
    // Even an unlocked call does not move the destination.
    fmMain->cbMRecDest->setCurrentIndex(1);
    fmMain->cbMRecDestChange();
    EXPECT_EQ(BoardObj->RecDest, 0);
    fmMain->bMRecStopClick();
    ExpectLocked(false);
    EXPECT_FALSE(fmMain->RecStarted);
}

// The constellation's channel list changes the current channel from outside the page: a
// recording channel's format stays locked, and its untick still stops it.
TEST_F(TRecordPage, ARecordingChannelChosenFromOutsideThePageKeepsItsFormat) {
    BlockCode(7);
    Record(0, 3);
    Mask("rec*");
    fmMain->bMRecStartClick();
    ASSERT_TRUE(Reader(0).Go);
    Select(5);
    ASSERT_TRUE(fmMain->cbMRecSource->isEnabled());
    // Changes the current channel the way another window would, then refreshes the page. The box
    // shows channel 0's format 3 and is disabled because that channel is recording.
    BoardObj->CurrentChannel = 0;
    fmMain->UpdateNotebooks();
    EXPECT_EQ(fmMain->cbMRecSource->currentIndex(), 3);
    EXPECT_FALSE(fmMain->cbMRecSource->isEnabled());
    // Even a call that gets through leaves the format.
    fmMain->cbMRecSource->setCurrentIndex(1);
    fmMain->cbMRecSourceChange();
    EXPECT_EQ(BoardObj->RecFormat[0], 3);
    // Unticking still stops the channel from outside the page, and it enables the format box
    // again.
    Tick(0, false);
    EXPECT_FALSE(Reader(0).Go);
    EXPECT_EQ(BoardObj->DMDChannel[0].Enable, 0);
    EXPECT_TRUE(fmMain->cbMRecSource->isEnabled());
    fmMain->bMRecStopClick();
}

TEST_F(TRecordPage, BlockSizeRestartsDmaWithAllCountersAtZero) {
    // Clears the log, so only calls made by the block-size change are examined.
    SimBoardControl::ClearLogs();
    fmMain->ComboBox1->setCurrentIndex(9);
    fmMain->ComboBox1Change();
    std::vector<std::string> calls;
    // rfind with position 0 is a prefix test. Only the Master calls are kept, and they must come
    // in the order stop, load, start.
    for (const auto& call : SimBoardControl::Calls())
        if (call.name.rfind("Master", 0) == 0)
            calls.push_back(call.name);
    EXPECT_EQ(calls, (std::vector<std::string>{"MasterStop", "MasterLoad", "MasterStart"}));
    // Code 9 is stored for every channel with 256-byte buffers (code 7 gave 1024 above), and each
    // reader's interrupt counter starts again at zero.
    for (int c = 0; c < ChannelCount; ++c) {
        EXPECT_EQ(BoardObj->DMDBufSize[c], 9);
        EXPECT_EQ(ChanBufBytes[c], 256u);
        EXPECT_EQ(static_cast<std::uint32_t>(Reader(c).IRQCounter), 0u);
    }
    EXPECT_EQ(static_cast<std::uint32_t>(IQReader().IRQCounter), 0u);
    // The box shows channel 1's code.
    BoardObj->DMDBufSize[0] = 5;
    fmMain->UpdateMChannel();
    EXPECT_EQ(fmMain->ComboBox1->currentIndex(), 5);
    EXPECT_TRUE(fmMain->ComboBox1->isEnabled());
}

// Viewers -----------------------------------------------------------------------------------------

struct ViewerCase {
    // exists decides whether the program file is created. starts decides whether the recorded
    // launcher reports success. message is the text shown, if any.
    const char* name;
    bool signal; // "Сигнал", else "Бит. поток"
    bool exists;
    bool starts;
    const char* message; // nullptr: none
};

void PrintTo(const ViewerCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordViewers : public TRecordPage, public ::testing::WithParamInterface<ViewerCase> {};

TEST_P(RecordViewers, TheViewerGetsTheCurrentChannelsFileAsItsOnlyArgument) {
    const ViewerCase& c = GetParam();
    // The program name contains a space, to check that the path is passed as one program and not
    // split.
    const fs::path program = Folder / "my viewer";
    if (c.exists)
        std::ofstream(program) << "#!/bin/sh\n";
    (c.signal ? fmOptions->SignalPath : fmOptions->BitFlowPath) = program.string();
    if (!c.starts)
        Launcher.queueResult({false, false, -1, "Отказано в доступе"});
    // Current channel 2 with mask "my rec*" gives the single argument "my rec_CH3" in Data.
    fmMain->RecFName = "my rec*";
    Select(2);
    (c.signal ? fmMain->bMSignal : fmMain->bMBitFlow)->click();
    const auto calls = Launcher.calls();
    if (c.exists) {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, platform::ProcessLauncherRecorder::CallKind::StartDetached);
        EXPECT_EQ(calls[0].program, program.string());
        EXPECT_EQ(calls[0].args, std::vector<std::string>{(Data / "my rec_CH3").string()});
    } else {
        EXPECT_TRUE(calls.empty());
    }
    // On a failed start, the message joins the page's prefix, the program path and the system
    // text; otherwise a given message must appear as it stands.
    if (c.message && !c.starts) // what failed, the program, then the system's text
        EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Не удалось запустить программу просмотра " +
                                                           program.string() + ": " + c.message});
    else if (c.message)
        EXPECT_EQ(Messages.Texts, std::vector<std::string>{c.message});
    else
        EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

INSTANTIATE_TEST_SUITE_P(
    Viewers, RecordViewers,
    ::testing::Values(ViewerCase{"Signal", true, true, true, nullptr},
                      ViewerCase{"BitFlow", false, true, true, nullptr},
                      ViewerCase{"SignalMissing", true, false, true,
                                 "Программа просмотра сигнала не найдена! Проверьте настройки пути."},
                      ViewerCase{"BitFlowMissing", false, false, true,
                                 "Программа просмотра битовых потоков не найдена! Проверьте настройки пути."},
                      ViewerCase{"SignalFailsToStart", true, true, false, "Отказано в доступе"}),
    [](const auto& info) { return std::string(info.param.name); });

// Page switch and the channel list ---------------------------------------------------------------

TEST_F(TRecordPage, PagesRefreshAndTheListClickSetsTheCurrentChannel) {
    // The list row is changed with signals blocked, so only switching back to page 2 can make row
    // 6 the current channel and align the size grid row and format box.
    fmMain->MainPageControl->setCurrentIndex(0);
    {
        const QSignalBlocker blocker(fmMain->clbMRec);
        fmMain->clbMRec->setCurrentRow(6);
    }
    BoardObj->RecFormat[6] = 5;
    fmMain->MainPageControl->setCurrentIndex(2);
    EXPECT_EQ(BoardObj->CurrentChannel, 6);
    EXPECT_EQ(fmMain->sgRecSize->currentRow(), 6);
    EXPECT_EQ(fmMain->cbMRecSource->currentIndex(), 5);

    // Leaving for page 0 puts the stored mask into the mask box; Enter stores the box text back
    // into RecFName.
    fmMain->RecFName = "x*";
    fmMain->MainPageControl->setCurrentIndex(0);
    EXPECT_EQ(fmMain->edMRecFileName->text(), "x*");
    // Enter in the mask box takes its text.
    fmMain->edMRecFileName->setText("y*");
    QTest::keyClick(fmMain->edMRecFileName, Qt::Key_Return);
    EXPECT_EQ(fmMain->RecFName, "y*");
}

TEST_F(TRecordPage, TheRightButtonsReleasePopsTheListsMenuUpAndAClickSelectsTheChannel) {
    QWidget* viewport = fmMain->clbMRec->viewport();
    const QRect row7 = fmMain->clbMRec->visualItemRect(fmMain->clbMRec->item(7));
    // A left click 20 pixels right of row 7's centre selects channel 7 and syncs the size grid,
    // but does not show the menu.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row7.center() + QPoint(20, 0));
    EXPECT_EQ(BoardObj->CurrentChannel, 7);
    EXPECT_EQ(fmMain->sgRecSize->currentRow(), 7);
    EXPECT_FALSE(fmMain->pmRec->isVisible());
    // The menu appears on release of the right button, and is hidden afterwards so it does not
    // stay open for later tests.
    QTest::mouseRelease(viewport, Qt::RightButton, {}, row7.center());
    EXPECT_TRUE(fmMain->pmRec->isVisible());
    fmMain->pmRec->hide();
}

// Uses TStartup alone, without the page fixture, to start a generation-2 board. The block-size box
// stays at index 0 and disabled, even after a start and stop.
TEST_F(TStartup, OnOtherGenerationsTheBlockSizeStaysAtTheCommonSize) {
    virelm::sim::SimConfig config = virelm::sim::SimConfig::Defaults();
    config.generation = 2;
    Start(Dev, config);
    ASSERT_NE(BoardObj, nullptr);
    EXPECT_EQ(fmMain->ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(fmMain->ComboBox1->isEnabled());
    fmMain->edMRecFileName->setText("rec*");
    fmMain->bMRecStartClick();
    fmMain->bMRecStopClick();
    EXPECT_FALSE(fmMain->ComboBox1->isEnabled());
    EXPECT_TRUE(fmMain->bMRecStart->isEnabled());
}

// Renders the page for a look (VIRELM_RENDER_DIR names the folder; skipped without it).
TEST_F(TRecordPage, RenderPage) {
    // Writes screenshots only when the folder is given, with the scale factor in each file name.
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    Record(1, 3);
    fmMain->RecFName = "rec*.pcm";
    // Switching pages away and back refreshes the page from the stored mask and formats.
    fmMain->MainPageControl->setCurrentIndex(0);
    fmMain->MainPageControl->setCurrentIndex(2);
    // Long size texts are set by hand to see how the grid column fits them.
    fmMain->sgRecSize->item(1, 0)->setText("1234567 кБ");
    fmMain->sgRecSize->item(2, 0)->setText("1024 Б");
    // The short waits let the page and the popups paint before they are grabbed.
    QTest::qWait(50);
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    EXPECT_TRUE(fmMain->grab().save(QString::fromStdString(std::string(dir) + "/record-" + scale + ".png")));
    fmMain->pmRec->popup(fmMain->mapToGlobal(QPoint(40, 200)));
    fmMain->pmRecFormat->popup(fmMain->mapToGlobal(QPoint(200, 200)));
    QTest::qWait(50);
    EXPECT_TRUE(
        fmMain->pmRec->grab().save(QString::fromStdString(std::string(dir) + "/popup-" + scale + ".png")));
    EXPECT_TRUE(fmMain->pmRecFormat->grab().save(
        QString::fromStdString(std::string(dir) + "/popupfmt-" + scale + ".png")));
    fmMain->pmRecFormat->hide();
    fmMain->pmRec->hide();
}

} // namespace
