// The spectrum window on the simulated board's own capture: the channel's carrier line shows
// where the signal is, the carrier button retunes the channel onto it, and a second press moves
// it no further; the clock button, pressed without the carrier button first, finds the signal's
// clock from its lines and keeps it.
#include "SpectrRig.h"

#include "CaseName.h"
#include "FftSpectrum.h"
#include "SpectrumPeaks.h"
#include "widgets/Timer.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

using virelm::sim::SimBoardControl;

namespace {

constexpr double Offset = 1.5;     // kHz: the signal above the channel's carrier
constexpr double Fs = 2 * 1000.0;  // kHz: the baseband at twice the clock
constexpr double Bin = Fs / 32768; // kHz per bin at 32768 points
constexpr unsigned P = 4;          // QPSK: the fourth power shows the carrier

class TSpectrEndToEnd : public TSpectrRig {
  protected:
    // The channel's signal at SignalKHz with the clock SignalClock (kHz) and modulation ModKind
    // (0 BPSK, 1 QPSK), the channel at Carrier with the clock Typed (kHz; 0: the signal's).
    void StartSignal(double SignalClock = Clock, double Typed = 0, std::uint8_t ModKind = 1,
                     double SignalKHz = Carrier + Offset) {
        virelm::sim::SimConfig config = virelm::sim::SimConfig::Defaults();
        config.generation = 3;
        config.signalKHz[Ch] = SignalKHz;
        config.signalClockKHz[Ch] = SignalClock;
        Start(0, config);
        ASSERT_FALSE(Exits.exitCode());
        ASSERT_NE(BoardObj, nullptr);
        StopPolling();
        SimBoardControl::SetManualStepping(true);
        TVirelHWClass& board = *BoardObj;
        board.CurrentChannel = Ch;
        board.MCModKind[Ch] = ModKind;
        board.MCCarrFreq[Ch] = Carrier;
        board.MCClockFreq[Ch] = Typed > 0 ? Typed : SignalClock;
        board.SetKindOFModulation_M(Ch);
        board.SetCarrierFreq_M(Ch);
        board.SetClockFreq_M(Ch);
        Messages.Texts.clear();
    }
    // The window open with 32768 points and the samples raised to the fourth power, as the
    // operator chooses them.
    void OpenWithTheFourthPower() {
        Open();
        fmSpectr->cbSizeFFT->setCurrentIndex(5);
        emit fmSpectr->cbSizeFFT->activated(5);
        fmSpectr->cbHarm->setCurrentIndex(2); // "4"
        emit fmSpectr->cbHarm->activated(2);
    }
    // The window open as the operator opens it (16384 points, averaging 20) with "Гармоника"
    // item HarmItem.
    void OpenWithHarmonic(int HarmItem) {
        Open();
        fmSpectr->cbHarm->setCurrentIndex(HarmItem);
        emit fmSpectr->cbHarm->activated(HarmItem);
    }
    // Blocks captured until the average holds Spectra spectra (0: as many as it averages).
    static bool CaptureSpectra(int Spectra = 0) {
        for (int i = 0; i < 100; ++i) {
            if (!Capture(1))
                return false;
            const TFftSpectrum* t = fmSpectr->Transform();
            if (t != nullptr && fmSpectr->UsredFFT() != nullptr &&
                t->Filled() >= (Spectra > 0 ? std::min<int>(Spectra, t->Usred()) : t->Usred()))
                return true;
        }
        return false;
    }
    // Blocks captured by the board and handed over by the IQ reader.
    static bool Capture(int blocks) {
        for (int i = 0; i < blocks; ++i) {
            const std::uint64_t before = fmSpectr->Blocks;
            fmSpectr->RefreshTimer1->OnTimer();
            if (!SimBoardControl::Step(0, 16))
                return false;
            if (!QTest::qWaitFor([&] { return fmSpectr->Blocks > before; }, 10000))
                return false;
        }
        return true;
    }
    // The strongest line of the drawn spectrum, kHz from the carrier.
    static float Strongest() {
        return FindPeakFreq(fmSpectr->UsredFFT(), fmSpectr->FFT_Size, fmSpectr->Step_X, -fmSpectr->FClock / 2,
                            fmSpectr->FClock / 2);
    }
};

} // namespace

TEST_F(TSpectrEndToEnd, CarrierButtonConvergesOnTheSignal) {
    StartSignal();
    OpenWithTheFourthPower();
    TfmSpectr& w = *fmSpectr;
    ASSERT_TRUE(Capture(6));
    ASSERT_EQ(w.FFT_Size, 32768u);
    ASSERT_FLOAT_EQ(w.FClock, Fs);
    EXPECT_TRUE(Messages.Texts.empty());
    // The fourth power's line lies at four times the signal's offset.
    EXPECT_NEAR(Strongest(), P * Offset, Bin);

    QTest::mouseClick(w.bbMaxVN, Qt::LeftButton);
    const double first = BoardObj->MCCarrFreq[Ch];
    EXPECT_NEAR(first, Carrier + Offset, Bin / P);

    // Retuned: the line sits at the carrier, and the button leaves the carrier where it is.
    ASSERT_TRUE(Capture(6));
    EXPECT_NEAR(Strongest(), 0.0, Bin);
    QTest::mouseClick(w.bbMaxVN, Qt::LeftButton);
    EXPECT_NEAR(BoardObj->MCCarrFreq[Ch], first, Bin / P);
}

// The board's signal at 980 kHz with the clock set right: once the carrier button has put the
// signal at the carrier, the fourth power shows its clock lines on the spectrum's edge, and the
// clock button keeps the clock press after press.
TEST_F(TSpectrEndToEnd, ClockButtonKeepsARightClock) {
    constexpr double Signal = 980; // kHz
    StartSignal(Signal);
    OpenWithTheFourthPower();
    TfmSpectr& w = *fmSpectr;
    ASSERT_TRUE(Capture(6));
    QTest::mouseClick(w.bbMaxVN, Qt::LeftButton);
    ASSERT_NEAR(BoardObj->MCCarrFreq[Ch], Carrier + Offset, Bin / P);
    for (int press = 0; press < 4; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(Capture(6));
        QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
        EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[Ch], Signal);
    }
    EXPECT_TRUE(Messages.Texts.empty());
}

namespace {

// The clock button without the carrier button first, the signal off the channel's carrier.
struct TClockCase {
    const char* Name;
    std::uint8_t ModKind; // 0 BPSK ("ФМ2"), 1 QPSK ("ФМ4")
    int HarmItem;         // "Гармоника": item 1 is "2", item 2 is "4"
    double SignalClock;   // kHz
    double Typed;         // the channel's clock before the presses, kHz
    double Expected;      // the clock after every press, kHz; 0: none set
    double OffsetKHz;     // the signal above the channel's carrier
    int Spectra = 0;      // in the average at each press; 0: a full average (20)
};

void PrintTo(const TClockCase& c, std::ostream* os) {
    *os << c.Name;
}

class TClockButton : public TSpectrEndToEnd, public ::testing::WithParamInterface<TClockCase> {};

} // namespace

// Press after press on a fresh average: a right clock stays within a bin, a clock
// above the signal's moves onto it, and a spectrum without the clock's pair of lines sets
// nothing.
TEST_P(TClockButton, RepeatedPressesFindTheSignalsClock) {
    const TClockCase& c = GetParam();
    StartSignal(c.SignalClock, c.Typed, c.ModKind, Carrier + c.OffsetKHz);
    OpenWithHarmonic(c.HarmItem);
    TfmSpectr& w = *fmSpectr;
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(CaptureSpectra(c.Spectra));
        const double bin = w.Step_X; // kHz
        w.ClockSetted = false;
        QTest::mouseClick(w.bbMaxTI, Qt::LeftButton);
        // A kept clock is one measured and set again, not one left alone.
        EXPECT_EQ(w.ClockSetted, c.Expected > 0);
        if (c.Expected > 0)
            EXPECT_NEAR(BoardObj->MCClockFreq[Ch], c.Expected, bin);
        else
            EXPECT_EQ(BoardObj->MCClockFreq[Ch], c.Typed);
    }
    EXPECT_TRUE(Questions.empty());
    EXPECT_TRUE(Messages.Texts.empty());
}

// Clocks up to the board's highest, 1457 kHz; "typed above": the channel's clock a few percent
// above the signal's.
const TClockCase ClockCases[] = {
    {"FM2 harmonic 2 right clock 250", 0, 1, 250, 250, 250, Offset},
    {"FM2 harmonic 2 right clock 980", 0, 1, 980, 980, 980, Offset},
    {"FM2 harmonic 2 right clock 1457", 0, 1, 1457, 1457, 1457, Offset},
    {"FM4 harmonic 4 right clock 250", 1, 2, 250, 250, 250, Offset},
    {"FM4 harmonic 4 right clock 980", 1, 2, 980, 980, 980, Offset},
    {"FM4 harmonic 4 right clock 1457", 1, 2, 1457, 1457, 1457, Offset},
    {"FM2 harmonic 4 right clock 600", 0, 2, 600, 600, 600, Offset},
    {"FM4 harmonic 4 right clock 980 carrier 40 kHz off", 1, 2, 980, 980, 980, 40},
    {"FM2 harmonic 2 typed 3 percent above 500", 0, 1, 500, 515, 500, Offset},
    {"FM4 harmonic 4 typed 3 percent above 980", 1, 2, 980, 1010, 980, Offset},
    {"FM4 harmonic 4 typed 4 percent above 1400", 1, 2, 1400, 1456, 1400, Offset},
    {"FM2 harmonic 4 typed 6 percent above 250 carrier 20 kHz off", 0, 2, 250, 265, 250, 20},
    {"FM4 harmonic 4 noise only", 1, 2, 980, 980, 0, 100000},
    {"FM4 harmonic 2 no lines", 1, 1, 980, 980, 0, Offset},
    // Pressed soon after the average began, when noise peaks stand higher above the floor.
    {"FM4 harmonic 4 right clock 980 after 3 spectra", 1, 2, 980, 980, 980, Offset, 3},
    {"FM2 harmonic 2 typed 3 percent above 980 after 3 spectra", 0, 1, 980, 1010, 980, Offset, 3},
    {"FM4 harmonic 4 noise only after 3 spectra", 1, 2, 980, 980, 0, 100000, 3},
    {"FM4 harmonic 4 noise only after 1 spectrum", 1, 2, 980, 980, 0, 100000, 1},
};

INSTANTIATE_TEST_SUITE_P(Presses, TClockButton, ::testing::ValuesIn(ClockCases),
                         [](const auto& info) { return testsupport::IndexedName(info, info.param.Name); });
