// The spectrum window: its controls, the sub-block pacing, the transform's rebuilds, the entries,
// the carrier and clock buttons in both modes, the capture pacing and the channel box, on the
// simulated board.
#include "SpectrRig.h"

#include "CaseName.h"
#include "ScopePlot.h"
#include "widgets/Timer.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <random>

using virelm::sim::SimBoardControl;
using namespace demodreg;

namespace {

const std::string OnlyNumbers = "В данном поле вводятся только числовые значения";
const std::string NotInteger = "Параметр - целое число в диапазоне 1..256";
const std::string NotReal = "Параметр - вещественное число";
const std::string TooShort = "Недостаточный размер буфера";

// Bin spacing of 16384 points at 2000 kHz.
constexpr double Bin = 2000.0 / 16384;

class TSpectr : public TSpectrRig {
  protected:
    // Operator's choice of item `index` of a drop-down list.
    static void Choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Typed text and Enter in a field (cleared first).
    static void Enter(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // A value as the window's questions show it: 11 significant digits, at most 6 decimals
    // after rounding, always 6 shown, ',' as the separator.
    static std::string Shown(double v, int decimals) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        std::string s(buf);
        s += std::string(6 - decimals, '0');
        std::replace(s.begin(), s.end(), '.', ',');
        return s;
    }
    // N samples at Fs (kHz) of what a signal raised to its power shows: its carrier line at
    // CarrierLine kHz and lines at Lines (kHz), each half as strong.
    static std::vector<std::int16_t>
    WithCarrierLine(std::uint32_t N, double Fs, const std::vector<double>& Lines, double CarrierLine = 0) {
        auto block = Block(N, Fs, Lines);
        const auto carrier = Block(N, Fs, {CarrierLine}, 8000);
        for (std::size_t k = 0; k < block.size(); ++k)
            block[k] = static_cast<std::int16_t>(block[k] + carrier[k]);
        return block;
    }
    // The same with the clock's lines HalfSpacing kHz either side of the carrier line.
    static std::vector<std::int16_t> ClockLines(std::uint32_t N, double Fs, double HalfSpacing,
                                                double CarrierLine = 0) {
        return WithCarrierLine(N, Fs, {CarrierLine - HalfSpacing, CarrierLine + HalfSpacing}, CarrierLine);
    }
};

} // namespace

TEST_F(TSpectr, ControlsItemsAndStartValues) {
    StartBoard();
    TfmSpectr& w = *fmSpectr;
    EXPECT_EQ(w.windowTitle(), "Спектр");
    EXPECT_EQ(w.edUsred->text(), "20");
    EXPECT_EQ(w.edRef->text(), "0");
    QStringList harm;
    for (int i = 0; i < w.cbHarm->count(); ++i)
        harm << w.cbHarm->itemText(i);
    EXPECT_EQ(harm.join(' '), "1 2 4 8 --------- 3 5 6 7 9 10 11 12 13 14 15 16");
    QStringList sizes;
    for (int i = 0; i < w.cbSizeFFT->count(); ++i)
        sizes << w.cbSizeFFT->itemText(i);
    EXPECT_EQ(sizes.join(' '), "1024 2048 4096 8192 16384 32768");
    EXPECT_EQ(w.cbSizeFFT->currentIndex(), 4);
    ASSERT_EQ(w.CbNumChannel->count(), 16);
    EXPECT_EQ(w.CbNumChannel->itemText(15), "Канал № 16");
    EXPECT_EQ(w.FFT_Size, 16384u);
    EXPECT_EQ(w.Usred, 20);
    EXPECT_EQ(w.bbMaxVN->toolTip(), "Определение точного значения несущей частоты.");
    EXPECT_EQ(w.bbMaxTI->toolTip(), "Определение точного значения тактовой частоты.");
    EXPECT_EQ(w.bRefresh->toolTip(), "Вернуть график в исходное состояние");
    EXPECT_EQ(w.pmCarrMarker->text(), "Маркер несущей");
    EXPECT_EQ(w.pmClockMarker->text(), "Маркер тактовой");
    EXPECT_TRUE(w.sbSpectrPan->isChecked());
    // Every field, list and button can be found by its name.
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(c) && !qobject_cast<QComboBox*>(c) &&
            !qobject_cast<QAbstractButton*>(c))
            continue;
        if (c->objectName().isEmpty() || c->objectName().startsWith("qt_") ||
            qobject_cast<QComboBox*>(c->parentWidget()))
            continue;
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
    }
}

TEST_F(TSpectr, Render) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    StartBoard();
    Open();
    Feed(Block(16384, 2000, {-300, 125, 400}), 2000);
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    fmSpectr->pmCarrMarker->trigger();
    fmSpectr->SpectrExCtrl.mrkMoveTo(125);
    fmSpectr->SpectrExCtrl.mrkTmrEvnt();
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        fmSpectr->grab().save(QString::fromStdString(std::string(dir) + "/spectr-marker-" + scale + ".png")));
    fmSpectr->sbCursors->setChecked(true);
    fmSpectr->pmClockMarker->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fmSpectr->grab().save(
        QString::fromStdString(std::string(dir) + "/spectr-cursors-" + scale + ".png")));
}

// Sub-block pacing ---------------------------------------------------------------------------------

struct TPaceCase {
    const char* Name;
    int SizeItem; // cbSizeFFT item
    std::uint32_t Samples;
    double Fs; // kHz
    std::uint32_t Amnt, Step;
    int IntervalMs; // 0: no timer
};

const TPaceCase PaceCases[] = {
    {"16384 at 2000 kHz, two sub-blocks", 4, 32768, 2000, 2, 4, 33},
    {"32768 above 13107 kHz, no timer", 5, 32768, 14000, 1, 1, 0},
    {"1024 at 2000 kHz, one sub-block of 32", 0, 32768, 2000, 32, 32, 0},
    {"4096 at 1000 kHz, every 8th", 2, 32768, 1000, 8, 8, 33},
    {"8192 at 600 kHz, every 2nd", 3, 32768, 600, 4, 2, 27},
    {"32768 at 300 kHz, each", 5, 32768, 300, 1, 1, 109},
};

class TSpectrPacing : public TSpectr, public ::testing::WithParamInterface<TPaceCase> {};

TEST_P(TSpectrPacing, SpreadsTheSubBlocksOverTheBlocksDuration) {
    const TPaceCase& c = GetParam();
    StartBoard();
    Open();
    Choose(fmSpectr->cbSizeFFT, c.SizeItem);
    Feed(Block(c.Samples, c.Fs, {c.Fs / 8}), c.Fs);
    TfmSpectr& w = *fmSpectr;
    EXPECT_EQ(w.FFT_Size, 1024u << c.SizeItem);
    EXPECT_EQ(w.Amnt_Blk, c.Amnt);
    EXPECT_EQ(w.Step, c.Step);
    EXPECT_EQ(w.Transform()->Filled(), 1) << "sub-block 0 at once";
    EXPECT_EQ(w.TimerFFT->isActive(), c.IntervalMs != 0);
    if (c.IntervalMs == 0)
        return;
    EXPECT_EQ(w.TimerFFT->interval(), c.IntervalMs);
    // One sub-block per tick until the block is used up; then the timer stops itself.
    int ticks = 0;
    while (w.TimerFFT->isActive() && ticks < 100) {
        w.TimerFFT->OnTimer();
        ++ticks;
    }
    EXPECT_EQ(static_cast<std::uint32_t>(w.Transform()->Filled()), (c.Amnt + c.Step - 1) / c.Step);
    EXPECT_FALSE(w.TimerFFT->isActive());
}

INSTANTIATE_TEST_SUITE_P(Table, TSpectrPacing, ::testing::ValuesIn(PaceCases),
                         [](const auto& info) { return testsupport::IndexedName(info, info.param.Name); });

TEST_F(TSpectr, ABlockShorterThanOneTransformIsNotTransformed) {
    StartBoard();
    Open();
    Feed(Block(16000, 2000, {100}), 2000);
    EXPECT_EQ(fmSpectr->Amnt_Blk, 0u);
    EXPECT_EQ(fmSpectr->Transform()->Filled(), 0);
    EXPECT_FALSE(fmSpectr->TimerFFT->isActive());
    // A length that is no whole number of samples counts only its whole samples.
    const auto iq = Block(16384, 2000, {100});
    fmSpectr->FFT(iq.data(), 16383 * 4 + 3, 2000);
    EXPECT_EQ(fmSpectr->Length, 16383u);
    EXPECT_EQ(fmSpectr->Transform()->Filled(), 0);
}

TEST_F(TSpectr, ShortBlockAtARebuildFallsBackTo1024WithTheTransformOutOfReach) {
    StartBoard();
    Open();
    Choose(fmSpectr->cbSizeFFT, 5); // 32768
    const auto block = Block(16384, 2000, {250});
    bool probed = false;
    Messages.Probe = [&](const std::string&) {
        probed = true;
        // While the box is open: no pacing, no transform, and a block handed over meanwhile is
        // dropped.
        EXPECT_FALSE(fmSpectr->TimerFFT->isActive());
        EXPECT_EQ(fmSpectr->Transform(), nullptr);
        Feed(block, 2000);
        fmSpectr->TimerFFT->OnTimer();
    };
    Feed(block, 2000);
    Messages.Probe = nullptr;
    EXPECT_TRUE(probed);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{TooShort});
    EXPECT_EQ(fmSpectr->cbSizeFFT->currentIndex(), 0);
    EXPECT_EQ(fmSpectr->FFT_Size, 1024u);
    EXPECT_EQ(fmSpectr->Amnt_Blk, 16u);
    EXPECT_EQ(fmSpectr->Transform()->Filled(), 1);
}

// Harmonic, size and entries ----------------------------------------------------------------------

TEST_F(TSpectr, HarmonicItemsChoosePAndTheSeparatorSelectsOneAgain) {
    StartBoard();
    Open();
    TfmSpectr& w = *fmSpectr;
    Choose(w.cbHarm, 6); // "5"
    EXPECT_EQ(w.Harm, 5u);
    EXPECT_TRUE(w.NewFFT);
    Feed(Block(16384, 2000, {Bin * 100}), 2000);
    EXPECT_FALSE(w.NewFFT);
    Choose(w.cbHarm, 4); // "---------"
    EXPECT_EQ(w.cbHarm->currentIndex(), 0);
    EXPECT_EQ(w.cbHarm->currentText(), "1");
    EXPECT_EQ(w.Harm, 1u);
    EXPECT_TRUE(w.NewFFT);
    Choose(w.cbHarm, 16); // "16"
    EXPECT_EQ(w.Harm, 16u);
    // Characters typed on the closed box do not change it; the arrow keys choose as the mouse does.
    w.NewFFT = false;
    QTest::keyClick(w.cbHarm, Qt::Key_2);
    QTest::keyClick(w.cbHarm, Qt::Key_Space);
    EXPECT_EQ(w.cbHarm->currentIndex(), 16);
    EXPECT_FALSE(w.NewFFT);
    QTest::keyClick(w.cbHarm, Qt::Key_Up);
    EXPECT_EQ(w.cbHarm->currentIndex(), 15);
    EXPECT_EQ(w.Harm, 15u);
    EXPECT_TRUE(w.NewFFT);
}

TEST_F(TSpectr, AveragingEntryClampsRefusesAndEmptiesOnAFailure) {
    StartBoard();
    Open();
    TfmSpectr& w = *fmSpectr;
    const std::pair<const char*, const char*> cases[] = {{"0", "1"}, {"300", "256"}, {"37", "37"}};
    for (const auto& [typed, taken] : cases) {
        SCOPED_TRACE(typed);
        Enter(w.edUsred, typed);
        EXPECT_EQ(w.edUsred->text(), taken);
        EXPECT_EQ(w.UsredNew, std::atoi(taken));
        EXPECT_TRUE(w.NewFFT);
    }
    Feed(Block(16384, 2000, {100}), 2000);
    EXPECT_EQ(w.Usred, 37);
    EXPECT_EQ(w.Transform()->Usred(), 37);
    // Letters, the separator and minus are refused with the warning.
    w.NewFFT = false;
    w.edUsred->clear();
    QTest::keyClicks(w.edUsred, "a,-5");
    EXPECT_EQ(w.edUsred->text(), "5");
    EXPECT_EQ(Messages.Texts, std::vector<std::string>(3, OnlyNumbers));
    // An empty entry: the error, the field emptied and focused, the value kept.
    Messages.Texts.clear();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.bRefresh->setFocus();
    Enter(w.edUsred, "");
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{NotInteger});
    EXPECT_EQ(w.edUsred->text(), "");
    EXPECT_TRUE(w.edUsred->hasFocus());
    EXPECT_EQ(w.UsredNew, 37);
    EXPECT_FALSE(w.NewFFT);
}

TEST_F(TSpectr, ReferenceEntryTakesSignedNumbersWithTheLocalesSeparator) {
    StartBoard();
    Open();
    TfmSpectr& w = *fmSpectr;
    const auto block = Block(16384, 2000, {Bin * 1000});
    Feed(block, 2000);
    const float before = w.UsredFFT()[1000];
    Enter(w.edRef, "-12,5");
    EXPECT_FLOAT_EQ(w.Reference, -12.5f);
    EXPECT_TRUE(Messages.Texts.empty());
    Feed(block, 2000);
    EXPECT_NEAR(w.UsredFFT()[1000], before + 12.5f, 0.01);
    // '.' is not this locale's separator.
    QTest::keyClicks(w.edRef, ".");
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{OnlyNumbers});
    Messages.Texts.clear();
    Enter(w.edRef, "-");
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{NotReal});
    EXPECT_FLOAT_EQ(w.Reference, -12.5f);
    EXPECT_EQ(w.edRef->text(), "-12,5");
    // The value kept shows as it was typed, not with the digits of its binary form.
    Enter(w.edRef, "0,1");
    Enter(w.edRef, "1-");
    EXPECT_FLOAT_EQ(w.Reference, 0.1f);
    EXPECT_EQ(w.edRef->text(), "0,1");
}

// Carrier button ------------------------------------------------------------------------------------

TEST_F(TSpectr, CarrierFromTheStrongestLineIsDividedByThePower) {
    StartBoard();
    Open();
    TfmSpectr& w = *fmSpectr;
    Choose(w.cbHarm, 2); // P = 4
    // A tone 16 bins above the carrier: its fourth power shows at 64 bins (7.8125 kHz).
    Feed(Block(16384, 2000, {Bin * 16}), 2000);
    SimBoardControl::ClearLogs();
    QTest::mouseClick(w.bbMaxVN, Qt::LeftButton);
    EXPECT_TRUE(Questions.empty()) << "set without a question";
    // 1010001.953125 kHz to 11 significant digits.
    EXPECT_DOUBLE_EQ(BoardObj->MCCarrFreq[Ch], 1010001.9531);
    EXPECT_DOUBLE_EQ(w.CarrFreq, 1010001.9531);
    EXPECT_TRUE(w.CarrSetted);
    EXPECT_EQ(WritesTo(RegCarrier + Ch).size(), 1u);
    // The main window shows the new carrier.
    EXPECT_EQ(fmMain->edMCarrFreq->text().toStdString(), "1010001,9531");
}

TEST_F(TSpectr, CarrierFromTheMarkerAsksFirst) {
    StartBoard();
    Open();
    TfmSpectr& w = *fmSpectr;
    Feed(Block(16384, 2000, {-400}), 2000);
    w.pmCarrMarker->trigger();
    EXPECT_EQ(w.SpectrExCtrl.CursorStyle, 1);
    w.SpectrExCtrl.mrkMoveTo(-250);
    w.SpectrExCtrl.mrkTmrEvnt();
    const double f = w.SpectrExCtrl.Cursor0PositionX;
    ASSERT_NEAR(f, -250, 5);
    const std::string question = "Частота " + Shown(Carrier + f, 4) + " кГц.  Установить несущую?";

    Answer = false;
    SimBoardControl::ClearLogs();
    QTest::mouseClick(w.bbMaxVN, Qt::LeftButton);
    EXPECT_EQ(Questions, std::vector<std::string>{question});
    EXPECT_DOUBLE_EQ(BoardObj->MCCarrFreq[Ch], Carrier);
    EXPECT_TRUE(WritesTo(RegCarrier + Ch).empty());

    Answer = true;
    QTest::mouseClick(w.bbMaxVN, Qt::LeftButton);
    EXPECT_NEAR(BoardObj->MCCarrFreq[Ch], Carrier + f, 1e-4);
    EXPECT_EQ(WritesTo(RegCarrier + Ch).size(), 1u);

    // Squared samples: the marker's offset is twice the carrier's.
    Choose(w.cbHarm, 1); // "2"
    const double before = BoardObj->MCCarrFreq[Ch];
    QTest::mouseClick(w.bbMaxVN, Qt::LeftButton);
    EXPECT_NEAR(BoardObj->MCCarrFreq[Ch], before + w.SpectrExCtrl.Cursor0PositionX / 2, 1e-4);
}

TEST_F(TSpectr, CarrierStaysWithinTheInputModesRange) {
    StartBoard();
    BoardObj->DemMode = 2; // IF 70 MHz: 47000 .. 93000 kHz
    BoardObj->MCCarrFreq[Ch] = 92900;
    Open();
    Feed(Block(16384, 2000, {Bin * 4096}), 2000); // +500 kHz
    QTest::mouseClick(fmSpectr->bbMaxVN, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(BoardObj->MCCarrFreq[Ch], 93000);
}

// Clock button --------------------------------------------------------------------------------------

TEST_F(TSpectr, ClockFromTheLinesAboutTheCarrierLine) {
    StartBoard();
    Open();
    TfmSpectr& w = *fmSpectr;
    // The carrier line at 0 kHz, the clock's lines at -500 and +500 kHz.
    Feed(ClockLines(16384, 2000, Bin * 4096), 2000);
    SimBoardControl::ClearLogs();
    QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
    EXPECT_TRUE(Questions.empty());
    EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[Ch], 500);
    EXPECT_DOUBLE_EQ(w.ClockFreq, 500);
    EXPECT_TRUE(w.ClockSetted);
    EXPECT_FALSE(WritesTo(RegClock + Ch).empty());
}

// A line on one side of the carrier line only, or the carrier line alone, over noise: no pair,
// and the clock stays.
TEST_F(TSpectr, ClockStaysWithoutAPairOfLines) {
    StartBoard();
    Open();
    TfmSpectr& w = *fmSpectr;
    std::mt19937 noise(7);
    // The samples plus noise of about 40 units (16384 = 1), as a receiver's baseband has.
    const auto noisy = [&](std::vector<std::int16_t> block) {
        for (std::int16_t& v : block)
            v = static_cast<std::int16_t>(v + static_cast<int>(noise() % 129) +
                                          static_cast<int>(noise() % 129) - 128);
        return block;
    };
    SimBoardControl::ClearLogs();
    for (const auto& block : {WithCarrierLine(16384, 2000, {Bin * 4096}), WithCarrierLine(16384, 2000, {})}) {
        for (int i = 0; i < 20; ++i)
            Feed(noisy(block), 2000);
        QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
    }
    EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[Ch], Clock);
    EXPECT_FALSE(w.ClockSetted);
    EXPECT_TRUE(WritesTo(RegClock + Ch).empty());
    EXPECT_TRUE(Questions.empty());
    EXPECT_TRUE(Messages.Texts.empty());
}

TEST_F(TSpectr, ClockFoundWithoutCursorsIsHeldWithinItsRange) {
    StartBoard();
    Open();
    TfmSpectr& w = *fmSpectr;
    // Lines 2 kHz apart: 1 kHz, raised to 2.9 kHz.
    Feed(ClockLines(16384, 2000, Bin * 8), 2000);
    w.iXYPlotSpectr->XAxis().SetCurrentRange(-5, 5);
    QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[Ch], 2.9);
    // Lines 3600 kHz apart at 4000 kHz: 1800 kHz, lowered to 1457 kHz.
    BoardObj->MCClockFreq[Ch] = 1000;
    Feed(ClockLines(16384, 4000, 1800), 4000);
    w.iXYPlotSpectr->XAxis().SetCurrentRange(-2000, 2000);
    QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[Ch], 1457);
}

// A signal of 980 kHz shows its clock lines 980 kHz either side of its carrier line; the
// baseband runs at twice the clock set, so a right clock puts both on the one bin where the band
// folds over, wherever the carrier line stands. Repeated presses reach the signal's clock and
// then keep it instead of walking away.
struct ClockWalkCase {
    const char* name;
    double start;       // kHz, the channel's clock before the first press
    double carrierLine; // kHz from the channel's carrier
};

void PrintTo(const ClockWalkCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockPresses : public TSpectr, public ::testing::WithParamInterface<ClockWalkCase> {};

TEST_P(ClockPresses, ReachTheSignalsClockAndKeepIt) {
    constexpr double Signal = 980; // kHz
    StartBoard();
    BoardObj->MCClockFreq[Ch] = GetParam().start;
    Open();
    TfmSpectr& w = *fmSpectr;
    w.edUsred->setText("1"); // each press sees the spectrum of its own clock alone
    QTest::keyClick(w.edUsred, Qt::Key_Return);
    std::vector<double> clocks;
    for (int press = 0; press < 6; ++press) {
        const double fs = 2 * BoardObj->MCClockFreq[Ch];
        const auto block = ClockLines(16384, fs, Signal, GetParam().carrierLine);
        Feed(block, fs);
        Feed(block, fs);
        w.ClockSetted = false;
        QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
        EXPECT_TRUE(w.ClockSetted); // measured, not left alone
        clocks.push_back(BoardObj->MCClockFreq[Ch]);
    }
    EXPECT_TRUE(Questions.empty());
    // Within one bin of the signal's clock, then kept.
    EXPECT_NEAR(clocks.front(), Signal, 2 * Signal / 16384) << testing::PrintToString(clocks);
    EXPECT_EQ(clocks, std::vector<double>(clocks.size(), clocks.front()));
}

INSTANTIATE_TEST_SUITE_P(Starts, ClockPresses,
                         ::testing::Values(ClockWalkCase{"right", 980, 0},
                                           ClockWalkCase{"right_carrier_line_6_kHz_up", 980, 6},
                                           ClockWalkCase{"right_carrier_line_300_kHz_down", 980, -300},
                                           ClockWalkCase{"a_third_bin_high", 980.04, 0},
                                           ClockWalkCase{"one_kHz_high", 981, 0},
                                           ClockWalkCase{"ten_kHz_high", 990, 0},
                                           ClockWalkCase{"ten_kHz_high_carrier_line_3_kHz_up", 990, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TSpectr, ClockFromTheCursorsTakesTheLocalMaximaAndAsks) {
    StartBoard();
    Open();
    TfmSpectr& w = *fmSpectr;
    Feed(Block(16384, 2000, {-Bin * 2048, Bin * 2048}), 2000); // lines at -250 and +250 kHz
    w.pmClockMarker->trigger();
    ASSERT_EQ(w.SpectrExCtrl.CursorStyle, 2);
    // Unordered cursors near the lines (within 500 points, 61 kHz).
    w.iXYPlotSpectr->Cursor(0).SetPositionX(290);
    w.iXYPlotSpectr->Cursor(1).SetPositionX(-220);
    Answer = false;
    QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
    EXPECT_EQ(Questions, std::vector<std::string>{"Разница 250,000000 кГц.  Установить тактовую?"});
    EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[Ch], Clock);
    EXPECT_LT(w.iXYPlotSpectr->Cursor(0).PositionX(), w.iXYPlotSpectr->Cursor(1).PositionX());
    Answer = true;
    QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[Ch], 250);
    // Both cursors on one line: no clock of 0 kHz, the least the demodulator takes.
    Questions.clear();
    BoardObj->MCClockFreq[Ch] = Clock;
    w.iXYPlotSpectr->Cursor(0).SetPositionX(240);
    w.iXYPlotSpectr->Cursor(1).SetPositionX(260);
    QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
    EXPECT_EQ(Questions, std::vector<std::string>{"Разница 2,900000 кГц.  Установить тактовую?"});
    EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[Ch], 2.9);
}

// Capture pacing and channels ---------------------------------------------------------------------

TEST_F(TSpectr, LowRatePausesTheCaptureAndResumesAt150kHz) {
    StartBoard(2); // the threshold is 150 kHz on every board
    Open();
    TfmSpectr& w = *fmSpectr;
    BoardObj->MCClockFreq[Ch] = 149;
    SimBoardControl::ClearLogs();
    w.RefreshTimer1->OnTimer();
    auto writes = IqWrites();
    ASSERT_EQ(writes.size(), 2u); // the pause, then the tick's own record
    for (const TIqWord& word : writes) {
        EXPECT_EQ(word.StartStop, 0u);
        EXPECT_EQ(word.Master, 1u);
        EXPECT_EQ(word.Format, 1u);
        EXPECT_EQ(word.Channel, Ch);
    }
    EXPECT_FALSE(w.RefreshTimer1->isActive());
    EXPECT_TRUE(w.RefreshTimer2->isActive());
    SimBoardControl::ClearLogs();
    w.RefreshTimer2->OnTimer();
    EXPECT_TRUE(w.RefreshTimer2->isActive());
    BoardObj->MCClockFreq[Ch] = 150;
    w.RefreshTimer2->OnTimer();
    EXPECT_TRUE(IqWrites().empty()) << "the next capture tick sends the record";
    EXPECT_TRUE(w.RefreshTimer1->isActive());
    EXPECT_FALSE(w.RefreshTimer2->isActive());
    w.RefreshTimer1->OnTimer();
    writes = IqWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].StartStop, 1u);
    EXPECT_EQ(w.RefreshTimer1->interval(), 50);
}

TEST_F(TSpectr, ChannelBoxMovesTheCaptureAndStartsTheAverageAfresh) {
    StartBoard();
    BoardObj->MCClockFreq[5] = 700;
    Open();
    TfmSpectr& w = *fmSpectr;
    EXPECT_EQ(w.CbNumChannel->currentIndex(), Ch);
    const auto block = Block(16384, 2000, {100});
    Feed(block, 2000);
    Feed(block, 2000);
    EXPECT_EQ(w.Transform()->Filled(), 2);
    SimBoardControl::ClearLogs();
    Choose(w.CbNumChannel, 5);
    EXPECT_EQ(BoardObj->CurrentChannel, 5);
    const auto writes = IqWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].Channel, 5u);
    EXPECT_EQ(writes[0].Format, 1u);
    EXPECT_FLOAT_EQ(w.FClock, 1400.0f);
    EXPECT_EQ(fmMain->lbNumChannel->currentRow(), 5);
    EXPECT_EQ(w.Transform()->Filled(), 0);
    // The main window's list: the box follows without its action.
    SimBoardControl::ClearLogs();
    Feed(block, 1400);
    w.SelectChannel(9);
    EXPECT_EQ(w.CbNumChannel->currentIndex(), 9);
    EXPECT_TRUE(IqWrites().empty());
    EXPECT_EQ(w.Transform()->Filled(), 0);
    // The keyboard chooses a channel as the mouse does.
    QTest::keyClick(w.CbNumChannel, Qt::Key_Down);
    EXPECT_EQ(BoardObj->CurrentChannel, 10);
    ASSERT_FALSE(IqWrites().empty());
    EXPECT_EQ(IqWrites().back().Channel, 10u);
}

TEST_F(TSpectr, AfterAChannelChangeTheButtonsWaitForThatChannelsSpectrum) {
    StartBoard();
    BoardObj->MCCarrFreq[5] = 1020000;
    BoardObj->MCClockFreq[5] = 700;
    Open();
    TfmSpectr& w = *fmSpectr;
    Feed(Block(16384, 2000, {Bin * 1000}), 2000); // channel 3's line, 122 kHz up
    Choose(w.CbNumChannel, 5);
    SimBoardControl::ClearLogs();
    // Channel 6's capture has not come yet: its carrier and clock stay.
    QTest::mouseClick(w.bbMaxVN, Qt::LeftButton);
    QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
    w.pmClockMarker->trigger();
    QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(BoardObj->MCCarrFreq[5], 1020000);
    EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[5], 700);
    EXPECT_TRUE(WritesTo(RegCarrier + 5).empty());
    EXPECT_TRUE(WritesTo(RegClock + 5).empty());
    EXPECT_TRUE(Questions.empty());
    // Its own spectrum: the carrier button takes its line.
    w.SpectrExCtrl.CursorCtrl(0);
    Feed(Block(16384, 1400, {1400.0 / 16384 * 1000}), 1400);
    QTest::mouseClick(w.bbMaxVN, Qt::LeftButton);
    EXPECT_NEAR(BoardObj->MCCarrFreq[5], 1020000 + 1400.0 / 16384 * 1000, 1e-4);
}

TEST_F(TSpectr, TheAverageStartsEmptyOnShowAndOnAModulationChange) {
    StartBoard();
    Open();
    TfmSpectr& w = *fmSpectr;
    const auto block = Block(16384, 2000, {100});
    for (int i = 0; i < 3; ++i)
        Feed(block, 2000);
    EXPECT_EQ(w.Transform()->Filled(), 3);
    w.close();
    Open();
    EXPECT_EQ(w.Transform()->Filled(), 0);
    Feed(block, 2000);
    Feed(block, 2000);
    BoardObj->MCModKind[Ch] = (BoardObj->MCModKind[Ch] + 1) % 6;
    Feed(block, 2000);
    EXPECT_EQ(w.Transform()->Filled(), 1);
    // And on a change of the channel's rate.
    Feed(block, 2000);
    Feed(block, 1000);
    EXPECT_EQ(w.Transform()->Filled(), 1);
}
