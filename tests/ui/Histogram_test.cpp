// The histogram window on the simulated board: life cycle and capture pacing by the register
// log, counting and accumulation, the double-click clear, and the board's symbols end to end.
#include "AppWindows.h"
#include "DisplayWindow.h"
#include "MainGlobals.h"
#include "ScopeExCtrl.h"
#include "ScopePlot.h"
#include "VectDiagRig.h"
#include "board/VirelHWClass.h"
#include "fmHistogramm.h"
#include "fmMain.h"
#include "fmVectDiag.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <vector>

using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

using vectrig::IqWrites;
using vectrig::PutSymbol;

// Double click in the middle of a plot's data view.
void DoubleClick(TSLScope* plot) {
    // Uses the centre of the data view so the click lands inside the plotted area rather than on a
    // title or axis.
    const QPoint p = plot->DataView().center();
    // The double click goes to whichever child sits under the point, since that widget receives it
    // in real use; the point is mapped from the plot's coordinates into that child's.
    QWidget* target = plot->childAt(p) != nullptr ? plot->childAt(p) : plot;
    QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFrom(plot, p));
}

// A left-button drag over a plot's data view by (dx, dy) pixels: the mouse pans.
void Drag(TSLScope* plot, int dx, int dy) {
    // Events are sent straight to the canvas with sendEvent, so they are handled at once without
    // running the event loop.
    QWidget* canvas = plot->canvas();
    const QPoint from = canvas->rect().center(), to = from + QPoint(dx, dy);
    auto send = [canvas](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, canvas->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    };
    // Press, move with the left button held, then release: the move carries NoButton as its own
    // button but LeftButton in the held set, as a real drag does.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

using THistogram = vectrig::TSoftSymbolDisplay;

// A clock of 500 is set before show. Show only arms the first timer, so no IQ write appears until
// its first tick starts capture on channel 5 with format 0.
TEST_F(THistogram, ShowArmsFormatZeroCloseStopsAndLeavesTheRecordingGroup) {
    StartBoard();
    BoardObj->CurrentChannel = 5;
    BoardObj->MCClockFreq[5] = 500;
    fmHistogramm->show();
    EXPECT_FALSE(fmMain->mConfig->isEnabled());
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
    EXPECT_TRUE(fmHistogramm->HistoTimers1->isActive());
    EXPECT_FALSE(fmHistogramm->HistoTimers2->isActive());
    EXPECT_TRUE(IqWrites().empty());
    fmHistogramm->HistoTimers1->OnTimer();
    auto writes = IqWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].master, 1u);
    EXPECT_EQ(writes[0].startStop, 1u);
    EXPECT_EQ(writes[0].format, 0u);
    EXPECT_EQ(writes[0].channel, 5u);

    // Clearing the log first leaves only the write made by close, so its single stop record is
    // checked alone.
    SimBoardControl::ClearLogs();
    fmHistogramm->close();
    writes = IqWrites();
    ASSERT_EQ(writes.size(), 1u);
    // The sum is zero only if master, start/stop and format are all zero; the channel is still
    // sent.
    EXPECT_EQ(writes[0].master + writes[0].startStop + writes[0].format, 0u);
    EXPECT_EQ(writes[0].channel, 5u);
    EXPECT_TRUE(fmMain->mConfig->isEnabled());
    EXPECT_FALSE(fmHistogramm->HistoTimers1->isActive());
    EXPECT_FALSE(fmHistogramm->HistoTimers2->isActive());
}

// Under generation 2 a clock of 150 makes the tick stop capture (second write, startStop 0, master
// still 1) and hand polling to the second timer; raising the clock to 400 lets that timer restart
// capture and swap back.
TEST_F(THistogram, LowClockPausesAndAHigherOneResumes) {
    SimConfig config = SimConfig::Defaults();
    config.generation = 2;
    StartBoard(config);
    const std::uint8_t ch = BoardObj->CurrentChannel;
    BoardObj->MCClockFreq[ch] = 150;
    fmHistogramm->show();
    fmHistogramm->HistoTimers1->OnTimer();
    auto writes = IqWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].startStop, 0u);
    EXPECT_EQ(writes[1].master, 1u);
    EXPECT_FALSE(fmHistogramm->HistoTimers1->isActive());
    EXPECT_TRUE(fmHistogramm->HistoTimers2->isActive());
    SimBoardControl::ClearLogs();
    BoardObj->MCClockFreq[ch] = 400;
    fmHistogramm->HistoTimers2->OnTimer();
    writes = IqWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].startStop, 1u);
    EXPECT_TRUE(fmHistogramm->HistoTimers1->isActive());
    EXPECT_FALSE(fmHistogramm->HistoTimers2->isActive());
    fmHistogramm->HistoTimers1->OnTimer();
    // After resuming, the capture timer runs at a 50 ms interval.
    EXPECT_EQ(fmHistogramm->HistoTimers1->interval(), 50);
}

// Drawing the same two-symbol block twice doubles every bin. The counts are shared by both plots,
// so a clear from either one empties both.
TEST_F(THistogram, CountsAccumulateAndADoubleClickOnEitherPlotClearsBoth) {
    StartBoard();
    const std::uint8_t ch = BoardObj->CurrentChannel;
    BoardObj->MCModKind[ch] = 1;
    fmHistogramm->show();
    std::vector<std::uint8_t> block;
    PutSymbol(block, 2, 0, 0);   // I 512 (bin 130), Q 0 (bin 128)
    PutSymbol(block, -1, -2, 0); // I -256 + 0xFE = -2 (bin 128), Q -512 (bin 126)
    fmHistogramm->DrawHistogram(block.data(), std::uint32_t(block.size()));
    fmHistogramm->DrawHistogram(block.data(), std::uint32_t(block.size()));
    const THistogramCounts& c = fmHistogramm->Counts();
    EXPECT_EQ(c.CountI(130), 2u);
    EXPECT_EQ(c.CountI(128), 2u);
    EXPECT_EQ(c.CountQ(128), 2u);
    EXPECT_EQ(c.CountQ(126), 2u);
    // The plots show the 256 bins at X = -32767 + 256 k.
    ASSERT_EQ(fmHistogramm->iPlot1->Count(), 256u);
    EXPECT_DOUBLE_EQ(fmHistogramm->iPlot1->XData(130), -32767.0 + 256 * 130);
    EXPECT_DOUBLE_EQ(fmHistogramm->iPlot1->YData(130), 2.0);
    EXPECT_DOUBLE_EQ(fmHistogramm->iPlot2->YData(126), 2.0);
    // The counts' axis never ticks in steps below one count.
    EXPECT_GE(fmHistogramm->iPlot1->YAxis().MajorTicksStep(), 1.0);

    // The double click resets the counts (Total and MaxI are zero), but the plot keeps its curve
    // until the next block is drawn.
    DoubleClick(fmHistogramm->iPlot2);
    EXPECT_EQ(c.Total(), 0u);
    EXPECT_EQ(c.MaxI(), 0u);
    EXPECT_DOUBLE_EQ(fmHistogramm->iPlot1->YData(130), 2.0); // drawn anew with the next block
    // A single draw after the clear gives 1, not 3, so the earlier counts are really gone.
    fmHistogramm->DrawHistogram(block.data(), std::uint32_t(block.size()));
    EXPECT_EQ(c.CountI(130), 1u);
    EXPECT_DOUBLE_EQ(fmHistogramm->iPlot1->YData(130), 1.0);
    DoubleClick(fmHistogramm->iPlot1);
    EXPECT_EQ(c.Total(), 0u);
}

// With modulation kind 2 and the symbol flag 0x01, all four symbols put Q into bin 129.
TEST_F(THistogram, OffsetQpskTakesQFromTheSecondWord) {
    StartBoard();
    BoardObj->MCModKind[BoardObj->CurrentChannel] = 2;
    fmHistogramm->show();
    std::vector<std::uint8_t> block;
    for (int k = 0; k < 4; ++k)
        PutSymbol(block, 10, -10, 0x01u);
    fmHistogramm->DrawHistogram(block.data(), std::uint32_t(block.size()));
    EXPECT_EQ(fmHistogramm->Counts().CountQ(129), 4u);
}

TEST_F(THistogram, CountsStartEmptyOnShowAndOnAChannelOrModulationChange) {
    StartBoard();
    // The reference aliases the board's current channel, so assigning to it switches channels.
    std::uint8_t& ch = BoardObj->CurrentChannel;
    BoardObj->MCModKind[ch] = 1;
    fmHistogramm->show();
    std::vector<std::uint8_t> block;
    PutSymbol(block, 20, 20, 0);
    fmHistogramm->DrawHistogram(block.data(), std::uint32_t(block.size()));
    fmHistogramm->DrawHistogram(block.data(), std::uint32_t(block.size()));
    EXPECT_EQ(fmHistogramm->Counts().Total(), 2u);
    // The modulo keeps the channel within 0..15. One draw after the switch gives a total of 1, so
    // the counts were dropped before the new block was counted.
    ch = static_cast<std::uint8_t>((ch + 1) % 16);
    BoardObj->MCModKind[ch] = 1;
    fmHistogramm->DrawHistogram(block.data(), std::uint32_t(block.size()));
    EXPECT_EQ(fmHistogramm->Counts().Total(), 1u);
    // A change of modulation kind on the same channel also restarts the counts.
    BoardObj->MCModKind[ch] = 4;
    fmHistogramm->DrawHistogram(block.data(), std::uint32_t(block.size()));
    EXPECT_EQ(fmHistogramm->Counts().Total(), 1u);
    fmHistogramm->close();
    // Close keeps the counts; only the next show empties them and both plots.
    EXPECT_EQ(fmHistogramm->Counts().Total(), 1u); // kept while hidden
    fmHistogramm->show();
    EXPECT_EQ(fmHistogramm->Counts().Total(), 0u);
    EXPECT_EQ(fmHistogramm->iPlot1->Count(), 0u); // both plots cleared
    EXPECT_EQ(fmHistogramm->iPlot2->Count(), 0u);
}

// A drag pans the values' axis only; the counts' axis keeps starting at 0 and follows the counts
// (the largest count plus 5 %), and a double-click clear or a new show returns to the full view.
TEST_F(THistogram, DragPansTheValuesAndTheCountsAxisFollowsTheCounts) {
    StartBoard();
    BoardObj->MCModKind[BoardObj->CurrentChannel] = 1;
    fmHistogramm->show();
    // A fixed size gives the pixel drags a repeatable span on the axes.
    fmHistogramm->resize(790, 565);
    std::vector<std::uint8_t> block;
    for (int k = 0; k < 40; ++k)
        PutSymbol(block, 2, 0, 0); // I bin 130, Q bin 128: 40 counts each
    const auto draw = [&block] { fmHistogramm->DrawHistogram(block.data(), std::uint32_t(block.size())); };
    // Checks that each plot's counts axis runs from 0 to the largest count plus 5 %, e.g. 40
    // counts give 42.
    const auto countsAxisFollows = [](std::uint64_t largest) {
        for (TSLScope* p : {fmHistogramm->iPlot1, fmHistogramm->iPlot2}) {
            EXPECT_DOUBLE_EQ(p->YAxis().CurrentMin(), 0.0) << p->objectName().toStdString();
            EXPECT_DOUBLE_EQ(p->YAxis().CurrentMax(), 1.05 * double(largest))
                << p->objectName().toStdString();
        }
    };
    draw();
    countsAxisFollows(40);

    for (TSLScope* p : {fmHistogramm->iPlot1, fmHistogramm->iPlot2})
        Drag(p, -60, 50);
    EXPECT_TRUE(fmHistogramm->iPlot1->XAxis().Zoomed());
    EXPECT_GT(fmHistogramm->iPlot1->XAxis().CurrentMin(), fmHistogramm->iPlot1->XAxis().Min());
    countsAxisFollows(40);
    // Two more draws take bin 130 to 120 counts, so the axis top moves to 126 while the pan stays
    // in place.
    draw();
    draw();
    countsAxisFollows(120);

    // A double click clears the counts and returns both plots to their full view.
    DoubleClick(fmHistogramm->iPlot1);
    for (TSLScope* p : {fmHistogramm->iPlot1, fmHistogramm->iPlot2}) {
        EXPECT_FALSE(p->XAxis().Zoomed());
        EXPECT_FALSE(p->YAxis().Zoomed());
    }
    // After the clear, one draw brings the count back to 40. X spans bins 0 to 255, from -32767 to
    // 32513.
    draw();
    countsAxisFollows(40);
    EXPECT_DOUBLE_EQ(fmHistogramm->iPlot1->XAxis().CurrentMin(), -32767.0);
    EXPECT_DOUBLE_EQ(fmHistogramm->iPlot1->XAxis().CurrentMax(), -32767.0 + 256 * 255);

    // A new show starts in the full view too.
    Drag(fmHistogramm->iPlot2, 80, -40);
    EXPECT_TRUE(fmHistogramm->iPlot2->XAxis().Zoomed());
    // Close and show reset the pan as well as the counts.
    fmHistogramm->close();
    fmHistogramm->show();
    EXPECT_FALSE(fmHistogramm->iPlot2->XAxis().Zoomed());
    draw();
    countsAxisFollows(40);
    EXPECT_DOUBLE_EQ(fmHistogramm->iPlot2->XAxis().CurrentMin(), -32767.0);
    fmHistogramm->close();
}

// The titles are Russian UI strings. Each extension control is bound to its own plot.
TEST_F(THistogram, PlotsTitlesAndNames) {
    StartBoard();
    EXPECT_EQ(fmHistogramm->iPlot1->title().text(), QString::fromUtf8("I - канал"));
    EXPECT_EQ(fmHistogramm->iPlot2->title().text(), QString::fromUtf8("Q - канал"));
    for (TSLScope* p : {fmHistogramm->iPlot1, fmHistogramm->iPlot2}) {
        EXPECT_EQ(p->XAxis().Title(), QString::fromUtf8("Значение"));
        EXPECT_EQ(p->YAxis().Title(), QString::fromUtf8("Количество отсчетов"));
        EXPECT_FALSE(p->accessibleName().isEmpty());
    }
    EXPECT_EQ(fmHistogramm->Hist1ExCtrl->ScopeObj, fmHistogramm->iPlot1);
    EXPECT_EQ(fmHistogramm->Hist2ExCtrl->ScopeObj, fmHistogramm->iPlot2);
}

// End to end: the board's QPSK symbols (points at +-71 of the 8-bit soft scale) fill the bins of
// +-71 * 256 on both plots.
TEST_F(THistogram, BoardsQpskSymbolsPeakAtTheirPoints) {
    SimConfig config = SimConfig::Defaults();
    config.snrDb = 20;
    // 20 dB keeps the noise tight enough for the peak windows below.
    StartBoard(config, true);
    const std::uint8_t ch = BoardObj->CurrentChannel;
    BoardObj->MCModKind[ch] = 1;
    // Applies the modulation kind stored just above to the board's channel.
    BoardObj->SetKindOFModulation_M(ch);
    fmHistogramm->show();
    // Symbols arrive from the running board, so the test waits up to 20 s for 2000 counts.
    ASSERT_TRUE(QTest::qWaitFor([] { return fmHistogramm->Counts().Total() >= 2000; }, 20000));
    const THistogramCounts& c = fmHistogramm->Counts();
    // Sums the 41 bins centred on a bin.
    const auto peakNear = [](auto count, int bin) {
        std::uint64_t around = 0;
        for (int k = bin - 20; k <= bin + 20; ++k) // three noise deviations (7 units at 20 dB)
            around += count(k);
        return around;
    };
    const auto countI = [&](int k) { return c.CountI(k); };
    const auto countQ = [&](int k) { return c.CountQ(k); };
    for (const auto& count :
         {std::function<std::uint64_t(int)>(countI), std::function<std::uint64_t(int)>(countQ)}) {
        const std::uint64_t lo = peakNear(count, 128 - 71), hi = peakNear(count, 128 + 71);
        // More than 90 % of the counts fall near the two points, and each point holds more than a
        // third, so neither point is missing.
        EXPECT_GT(lo + hi, c.Total() * 9 / 10);
        EXPECT_GT(lo, c.Total() / 3);
        EXPECT_GT(hi, c.Total() / 3);
    }
    fmHistogramm->close();
}

} // namespace

namespace {

// Images of the window for a look (VIRELM_RENDER_DIR set): the board's QPSK symbols.
TEST_F(THistogram, Render) {
    // The test runs only when a render directory is given; otherwise it is skipped.
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    SimConfig config = SimConfig::Defaults();
    // At 14 dB the noise is wider than in the end-to-end test, and 3000 counts are awaited before
    // the grab.
    config.snrDb = 14;
    StartBoard(config, true);
    const std::uint8_t ch = BoardObj->CurrentChannel;
    BoardObj->MCModKind[ch] = 1;
    BoardObj->SetKindOFModulation_M(ch);
    fmHistogramm->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmHistogramm->Counts().Total() >= 3000; }, 20000));
    // The scale factor goes into the file name, so images taken at different scales do not
    // overwrite each other.
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    EXPECT_TRUE(
        fmHistogramm->grab().save(QString::fromStdString(std::string(dir) + "/hist-" + scale + ".png")));
    fmHistogramm->close();
}

} // namespace
