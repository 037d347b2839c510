// The constellation window on the simulated board: its life cycle and capture pacing judged by
// the board's register-write log, its own channel box, drawing, statistics, and its
// signal-to-noise figure against the board's set signal-to-noise ratio.
#include "AppWindows.h"
#include "CaseName.h"
#include "DisplayWindow.h"
#include "MainGlobals.h"
#include "VectDiagRig.h"
#include "board/VirelHWClass.h"
#include "fmHistogramm.h"
#include "fmMain.h"
#include "fmVectDiag.h"
#include "widgets/PaintBox.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <vector>

using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

using vectrig::Figure1407Block;
using vectrig::IqWrites;
using vectrig::PutSymbol;

std::int64_t Counted(const TConstellationStats& s) {
    std::int64_t n = 0;
    for (int r = 0; r < constellation::RegionSlots; ++r)
        n += s.Count(r);
    return n;
}

using TVectDiag = vectrig::TSoftSymbolDisplay;

TEST_F(TVectDiag, ShowArmsFormatZeroAndCloseStopsTheCapture) {
    StartBoard();
    BoardObj->CurrentChannel = 3;
    BoardObj->MCClockFreq[3] = 1000;
    fmMain->gbRec->setEnabled(true);
    fmVectDiag->show();
    EXPECT_FALSE(fmMain->mConfig->isEnabled());
    EXPECT_TRUE(fmMain->gbRec->isEnabled()); // showing does not lock the recording group
    EXPECT_EQ(fmVectDiag->CbNumChannel->currentIndex(), 3);
    EXPECT_TRUE(fmVectDiag->VectTimer1->isActive());
    EXPECT_TRUE(fmVectDiag->VectTimer2->isActive());
    EXPECT_FALSE(fmVectDiag->VectTimer3->isActive());
    EXPECT_TRUE(IqWrites().empty()); // the record goes with the first capture tick
    fmVectDiag->VectTimer1->OnTimer();
    auto writes = IqWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].master, 1u);
    EXPECT_EQ(writes[0].startStop, 1u);
    EXPECT_EQ(writes[0].format, 0u);
    EXPECT_EQ(writes[0].channel, 3u);

    SimBoardControl::ClearLogs();
    fmVectDiag->activateWindow();
    fmVectDiag->CbNumChannel->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmVectDiag->CbNumChannel->hasFocus(); }, 5000));
    QTest::keyClick(fmVectDiag->CbNumChannel, Qt::Key_Escape); // from any control
    EXPECT_FALSE(fmVectDiag->isVisible());
    // Capture ticks may have re-armed while the focus moved; the closing record comes last.
    writes = IqWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().master, 0u);
    EXPECT_EQ(writes.back().startStop, 0u);
    EXPECT_EQ(writes.back().format, 0u);
    EXPECT_EQ(writes.back().channel, 3u);
    for (std::size_t k = 0; k + 1 < writes.size(); ++k)
        EXPECT_EQ(writes[k].master, 1u) << k;
    EXPECT_TRUE(fmMain->mConfig->isEnabled());
    EXPECT_TRUE(fmMain->gbRec->isEnabled());
    for (TTimer* t : {fmVectDiag->VectTimer1, fmVectDiag->VectTimer2, fmVectDiag->VectTimer3})
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
}

TEST_F(TVectDiag, ClosingLeavesTheRecordingGroupAsItWas) {
    StartBoard();
    fmMain->gbRec->setEnabled(false); // locked by someone else
    fmVectDiag->show();
    fmVectDiag->close();
    EXPECT_FALSE(fmMain->gbRec->isEnabled());
    EXPECT_TRUE(fmMain->mConfig->isEnabled());
}

TEST_F(TVectDiag, ShowingTheHistogramClosesTheConstellation) {
    StartBoard();
    fmVectDiag->show();
    SimBoardControl::ClearLogs();
    fmHistogramm->show();
    EXPECT_FALSE(fmVectDiag->isVisible());
    EXPECT_FALSE(fmVectDiag->VectTimer1->isActive());
    const auto writes = IqWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0].master, 0u); // the constellation's closing record
    EXPECT_FALSE(fmMain->mConfig->isEnabled());
    fmHistogramm->close();
    EXPECT_TRUE(fmMain->mConfig->isEnabled());
}

// Capture pacing by the current channel's clock rate, for each board generation.
struct PaceCase {
    const char* name;
    std::uint8_t generation;
    double clock;       // kHz at the capture tick
    bool pauses;        // the tick pauses the capture
    int interval;       // capture interval after the tick when it does not pause
    double resumeAt;    // a rate that does not resume a pause ...
    double resumeAbove; // ... and one that does
};

class TVectPacing : public TVectDiag, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(TVectPacing, PauseAndResumeAgainstTheRegisterLog) {
    const PaceCase& c = GetParam();
    SimConfig config = SimConfig::Defaults();
    config.generation = c.generation;
    StartBoard(config);
    ASSERT_EQ(BoardKind.load(), c.generation);
    const std::uint8_t ch = BoardObj->CurrentChannel;
    BoardObj->MCClockFreq[ch] = c.clock;
    fmVectDiag->show();
    SimBoardControl::ClearLogs();
    fmVectDiag->VectTimer1->OnTimer();
    auto writes = IqWrites();
    if (!c.pauses) {
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].startStop, 1u);
        EXPECT_TRUE(fmVectDiag->VectTimer1->isActive());
        EXPECT_FALSE(fmVectDiag->VectTimer3->isActive());
        EXPECT_EQ(fmVectDiag->VectTimer1->interval(), c.interval);
        return;
    }
    // Re-arm, then the pause: StartStop 0 sent with Master 1 and format 0.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].startStop, 1u);
    EXPECT_EQ(writes[1].startStop, 0u);
    EXPECT_EQ(writes[1].master, 1u);
    EXPECT_EQ(writes[1].format, 0u);
    EXPECT_FALSE(fmVectDiag->VectTimer1->isActive());
    EXPECT_TRUE(fmVectDiag->VectTimer3->isActive());

    SimBoardControl::ClearLogs();
    BoardObj->MCClockFreq[ch] = c.resumeAt;
    fmVectDiag->VectTimer3->OnTimer();
    EXPECT_TRUE(IqWrites().empty());
    EXPECT_TRUE(fmVectDiag->VectTimer3->isActive());

    BoardObj->MCClockFreq[ch] = c.resumeAbove;
    fmVectDiag->VectTimer3->OnTimer();
    writes = IqWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].startStop, 1u);
    EXPECT_EQ(writes[0].master, 1u);
    EXPECT_TRUE(fmVectDiag->VectTimer1->isActive());
    EXPECT_FALSE(fmVectDiag->VectTimer3->isActive());
}

INSTANTIATE_TEST_SUITE_P(Boards, TVectPacing,
                         ::testing::Values(PaceCase{"gen3_1000kHz_runs", 3, 1000, false, 50, 0, 0},
                                           PaceCase{"gen3_10kHz_runs", 3, 10, false, 50, 0, 0},
                                           PaceCase{"gen3_9kHz_pauses", 3, 9, true, 0, 9.5, 10},
                                           PaceCase{"gen2_300kHz_50ms", 2, 300, false, 50, 0, 0},
                                           PaceCase{"gen2_250kHz_80ms", 2, 250, false, 80, 0, 0},
                                           PaceCase{"gen2_200kHz_80ms", 2, 200, false, 80, 0, 0},
                                           PaceCase{"gen2_199kHz_pauses", 2, 199, true, 0, 200, 200.5}),
                         [](const auto& info) { return testsupport::NameText(info.param.name); });

TEST_F(TVectDiag, OwnChannelBoxSelectsWithoutItsActionAndChangesOnTheOperatorsChoice) {
    StartBoard();
    BoardObj->CurrentChannel = 0;
    fmVectDiag->show();
    fmVectDiag->SelectChannel(6); // as the main window does
    EXPECT_EQ(fmVectDiag->CbNumChannel->currentIndex(), 6);
    EXPECT_EQ(BoardObj->CurrentChannel, 0);
    EXPECT_TRUE(IqWrites().empty());

    fmVectDiag->CbNumChannel->setCurrentIndex(9);
    emit fmVectDiag->CbNumChannel->activated(9);
    EXPECT_EQ(BoardObj->CurrentChannel, 9);
    const auto writes = IqWrites();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().channel, 9u);
    EXPECT_EQ(fmMain->lbNumChannel->currentRow(), 9); // the main window follows
}

TEST_F(TVectDiag, MainWindowsChannelListMovesTheBox) {
    StartBoard();
    fmVectDiag->show();
    QListWidget* list = fmMain->lbNumChannel;
    list->setCurrentRow(4);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(4)).center());
    EXPECT_EQ(BoardObj->CurrentChannel, 4);
    EXPECT_EQ(fmVectDiag->CbNumChannel->currentIndex(), 4);
}

TEST_F(TVectDiag, BlockDrawsWhitePixelsAndCountsUntilTheResetOrAChannelChange) {
    StartBoard();
    BoardObj->MCModKind[BoardObj->CurrentChannel] = 1;
    fmVectDiag->show();
    std::vector<std::uint8_t> block;
    PutSymbol(block, 78, -78); // I = 78 * 256 + 0xB2, Q = -78 * 256
    PutSymbol(block, -78, 78);
    PutSymbol(block, 70, 70);
    fmVectDiag->DrawVector(block.data(), std::uint32_t(block.size()));
    const TConstellationGeometry& g = fmVectDiag->Geometry();
    ASSERT_GT(g.W, 300);
    const QImage& img = fmVectDiag->VectBitmap();
    EXPECT_EQ(img.pixel(g.PixelX(78 * 256 + 0xB2), g.PixelY(-78 * 256)), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(g.PixelX(70 * 256 + 70), g.PixelY(70 * 256)), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(g.Center, g.Center / 4), qRgb(128, 128, 128)); // full vertical axis
    EXPECT_EQ(img.pixel(g.W / 8, g.W / 8 + 1), qRgb(0, 0, 0));
    EXPECT_EQ(Counted(fmVectDiag->Stats()), 3);
    EXPECT_EQ(fmVectDiag->Stats().Count(2), 1);
    EXPECT_EQ(fmVectDiag->Stats().Count(3), 1);

    fmVectDiag->DrawVector(block.data(), std::uint32_t(block.size()));
    EXPECT_EQ(Counted(fmVectDiag->Stats()), 6);
    fmVectDiag->VectTimer2->OnTimer(); // one-second reset
    EXPECT_EQ(Counted(fmVectDiag->Stats()), 0);

    fmVectDiag->DrawVector(block.data(), std::uint32_t(block.size()));
    BoardObj->CurrentChannel = (BoardObj->CurrentChannel + 1) % 16;
    BoardObj->MCModKind[BoardObj->CurrentChannel] = 1;
    fmVectDiag->DrawVector(block.data(), std::uint32_t(block.size()));
    EXPECT_EQ(Counted(fmVectDiag->Stats()), 3); // a new channel starts empty
    BoardObj->MCModKind[BoardObj->CurrentChannel] = 3;
    fmVectDiag->DrawVector(block.data(), std::uint32_t(block.size()));
    EXPECT_EQ(Counted(fmVectDiag->Stats()), 3); // so does a new modulation

    fmVectDiag->close();
    fmVectDiag->show();
    EXPECT_EQ(Counted(fmVectDiag->Stats()), 0); // and a new showing
}

TEST_F(TVectDiag, GridOnRequestAndSquareGeometry) {
    StartBoard();
    fmVectDiag->show();
    EXPECT_EQ(fmVectDiag->size(), QSize(421, 450));
    // The width follows the height: client width = client height - 29.
    fmVectDiag->resize(600, 700);
    ASSERT_TRUE(QTest::qWaitFor([] { return fmVectDiag->size() == QSize(671, 700); }, 5000))
        << fmVectDiag->width() << " x " << fmVectDiag->height();
    QApplication::processEvents();
    const TConstellationGeometry& g = fmVectDiag->Geometry();
    EXPECT_EQ(g.W, std::min(fmVectDiag->PaintBox->width(), fmVectDiag->PaintBox->height()));
    EXPECT_EQ(fmVectDiag->VectBitmap().width(), fmVectDiag->VectBitmap().height());
    EXPECT_DOUBLE_EQ(g.Scale, g.W / 74000.0);

    // Grey pixels of the inner grid line x = Center + g2 over a few rows halfway down.
    const auto gridPixels = [&] {
        int grey = 0;
        const int x = g.Center + g.Grid2;
        for (int y = g.Center + g.Grid2 / 2; y < g.Center + g.Grid2 / 2 + 8; ++y)
            grey += fmVectDiag->VectBitmap().pixel(x, y) == qRgb(128, 128, 128);
        return grey;
    };
    std::vector<std::uint8_t> none;
    fmVectDiag->DrawVector(none.data(), 0);
    EXPECT_EQ(gridPixels(), 0);
    fmVectDiag->cbQamGrid->setChecked(true);
    fmVectDiag->DrawVector(none.data(), 0);
    EXPECT_GT(gridPixels(), 1);
    EXPECT_LT(gridPixels(), 8); // dotted
}

TEST_F(TVectDiag, FigureShowsEbNoWithTheLoadedCodeRates) {
    StartBoard();
    const std::uint8_t ch = BoardObj->CurrentChannel;
    BoardObj->MCModKind[ch] = 3; // 8PSK
    fmVectDiag->show();
    // Two symbols in each of the eight octants, +-100 units of noise around radius 25600.
    std::vector<std::uint8_t> block;
    for (int k = 0; k < 8; ++k) {
        const double a = (22.5 + 45.0 * k) * M_PI / 180.0;
        for (int d : {-1, 1})
            PutSymbol(block, std::int8_t(std::lround(100 * std::cos(a) + d)),
                      std::int8_t(std::lround(100 * std::sin(a) - d)));
    }
    // Each figure below comes from the same block counted from a reset: "Eb/No" is the "Ps/Pn"
    // value less 10 lg 3 and the code rates.
    BoardObj->SNRKind = 0;
    fmVectDiag->DrawVector(block.data(), std::uint32_t(block.size()));
    const auto number = [](const QString& text) {
        const QString n = text.section(' ', 2, 2).remove(QString::fromUtf8("дБ"));
        return n.toDouble();
    };
    const double psPn = number(fmVectDiag->Label1->text());
    EXPECT_GT(psPn, 10.0);

    BoardObj->SNRKind = 1;
    BoardObj->Cod1 = 0.0f; // no chain loaded yet
    BoardObj->Cod2 = 0.0f;
    fmVectDiag->VectTimer2->OnTimer();
    fmVectDiag->DrawVector(block.data(), std::uint32_t(block.size()));
    EXPECT_NEAR(number(fmVectDiag->Label1->text()), psPn - 10 * std::log10(3.0), 0.011);
    EXPECT_TRUE(fmVectDiag->lbRateUnknown->isVisible()); // "скорость кода неизвестна" under it

    BoardObj->Cod1 = 0.75f;
    BoardObj->Cod2 = 1.0f;
    fmVectDiag->VectTimer2->OnTimer();
    fmVectDiag->DrawVector(block.data(), std::uint32_t(block.size()));
    EXPECT_NEAR(number(fmVectDiag->Label1->text()), psPn - 3.52, 0.011);
    EXPECT_FALSE(fmVectDiag->lbRateUnknown->isVisible());
}

// The label shows the figure as it stood before the block's last symbol was counted. BPSK
// (I = I8 * 256 with a zero second byte, Q = 0): region 1 holds I = 10240 and 15360 before the
// last symbol, mean 12800 and variance ((15360 - 12800)^2 + 1 * 0) / 2 = 3276800, so its ratio is
// 12800^2 / 3276800 = 50; region 0 is empty (1.0): S = 25.5, 14.07 dB. The last symbol (12800)
// would make it 75 and S = 38 (15.80 dB).
TEST_F(TVectDiag, LabelShowsTheFigureBeforeTheBlocksLastSymbol) {
    StartBoard();
    ShowBpskPsPn();
    const std::vector<std::uint8_t> block = Figure1407Block();
    fmVectDiag->DrawVector(block.data(), std::uint32_t(block.size()));
    EXPECT_EQ(fmVectDiag->Label1->text(), QString::fromUtf8("ОСШ = 14.07дБ"));
    EXPECT_EQ(fmVectDiag->Stats().Count(1), 3); // the last symbol is counted all the same
    // Before any symbol the figure is 0 dB; a block without a whole symbol leaves the label.
    fmVectDiag->VectTimer2->OnTimer();
    fmVectDiag->DrawVector(block.data(), 4);
    EXPECT_EQ(fmVectDiag->Label1->text(), QString::fromUtf8("ОСШ = 14.07дБ"));
    fmVectDiag->DrawVector(block.data(), 8);
    EXPECT_EQ(fmVectDiag->Label1->text(), QString::fromUtf8("ОСШ = 0.00дБ"));
}

TEST_F(TVectDiag, ControlsCarryAccessibleNames) {
    StartBoard();
    for (QWidget* w : std::initializer_list<QWidget*>{fmVectDiag->cbQamGrid, fmVectDiag->CbNumChannel,
                                                      fmVectDiag->PaintBox, fmVectDiag->lbRateUnknown})
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    // The figure's label has no name of its own: a name would hide its text from screen readers.
    EXPECT_TRUE(fmVectDiag->Label1->accessibleName().isEmpty());
}

// End to end: the board's soft symbols at a set signal-to-noise ratio, captured at the window's
// own pace; the figure lies within 1 dB of it.
struct EndCase {
    const char* name;
    std::uint8_t mod;
    double snrDb;
};

class TVectEndToEnd : public TVectDiag, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TVectEndToEnd, FigureWithin1dBOfTheBoardsRatio) {
    const EndCase& c = GetParam();
    SimConfig config = SimConfig::Defaults();
    config.snrDb = c.snrDb;
    StartBoard(config, true);
    const std::uint8_t ch = BoardObj->CurrentChannel;
    BoardObj->MCModKind[ch] = c.mod;
    BoardObj->SetKindOFModulation_M(ch);
    BoardObj->SNRKind = 0;
    fmVectDiag->show();
    // Enough symbols counted since the last one-second reset for a steady figure.
    ASSERT_TRUE(QTest::qWaitFor([] { return Counted(fmVectDiag->Stats()) >= 1500; }, 20000));
    const QString text = fmVectDiag->Label1->text();
    ASSERT_TRUE(text.startsWith(QString::fromUtf8("ОСШ = "))) << text.toStdString();
    const double shown = text.section(' ', 2, 2).remove(QString::fromUtf8("дБ")).toDouble();
    EXPECT_NEAR(shown, c.snrDb, 1.0) << text.toStdString();
    fmVectDiag->close();
}

INSTANTIATE_TEST_SUITE_P(Board, TVectEndToEnd,
                         ::testing::Values(EndCase{"QPSK_12dB", 1, 12.0}, EndCase{"8PSK_18dB", 3, 18.0},
                                           EndCase{"16QAM_22dB", 4, 22.0}, EndCase{"BPSK_16dB", 0, 16.0},
                                           EndCase{"OQPSK_12dB", 2, 12.0}, EndCase{"8QAM_20dB", 5, 20.0}),
                         [](const auto& info) { return testsupport::NameText(info.param.name); });

} // namespace

namespace {

// End to end with the decoder chain loaded by the main window's "Применить": the figure in
// Eb/No takes the chain's code rates and no longer says that the rate is unknown.
TEST_F(TVectDiag, EbNoAfterTheDecoderChainIsLoaded) {
    SimConfig config = SimConfig::Defaults();
    config.snrDb = 14;
    StartBoard(config, true);
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch)
        BoardObj->MCModKind[ch] = 1;
    BoardObj->SetKindOFModulation_M(BoardObj->CurrentChannel);
    BoardObj->SNRKind = 1;
    fmMain->bMLoadDecClick();
    ASSERT_TRUE(BoardObj->DECLoaded);
    const double cod1 = BoardObj->Cod1, cod2 = BoardObj->Cod2;
    ASSERT_GT(cod1, 0.0);
    ASSERT_LE(cod1, 1.0);
    ASSERT_GT(cod2, 0.0);
    ASSERT_LE(cod2, 1.0);
    fmVectDiag->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return Counted(fmVectDiag->Stats()) >= 1500; }, 20000));
    const QString text = fmVectDiag->Label1->text();
    EXPECT_FALSE(fmVectDiag->lbRateUnknown->isVisible());
    const double shown = text.section(' ', 2, 2).remove(QString::fromUtf8("дБ")).toDouble();
    const double ebNo = 14 - 10 * std::log10(2.0) - 10 * std::log10(cod1) - 10 * std::log10(cod2);
    EXPECT_NEAR(shown, ebNo, 1.0) << text.toStdString();
    fmVectDiag->close();
}

} // namespace

namespace {

// Images of the window for a look (VIRELM_RENDER_DIR set): the board's 16QAM with the grid and
// the figure in Eb/No before a decoder load.
TEST_F(TVectDiag, Render) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    SimConfig config = SimConfig::Defaults();
    config.snrDb = 22;
    StartBoard(config, true);
    const std::uint8_t ch = BoardObj->CurrentChannel;
    BoardObj->MCModKind[ch] = 4;
    BoardObj->SetKindOFModulation_M(ch);
    BoardObj->SNRKind = 1; // the longest label: no decoder chain loaded yet
    BoardObj->Cod1 = 0.0f;
    BoardObj->Cod2 = 0.0f;
    fmVectDiag->show();
    fmVectDiag->cbQamGrid->setChecked(true);
    ASSERT_TRUE(QTest::qWaitFor([] { return Counted(fmVectDiag->Stats()) >= 500; }, 20000));
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    EXPECT_TRUE(
        fmVectDiag->grab().save(QString::fromStdString(std::string(dir) + "/vect-" + scale + ".png")));
    fmVectDiag->resize(700, 560);
    QTest::qWait(300);
    EXPECT_TRUE(
        fmVectDiag->grab().save(QString::fromStdString(std::string(dir) + "/vect-big-" + scale + ".png")));
    fmVectDiag->close();
}

} // namespace
