// The spectrum window on the simulated board's own capture: the channel's carrier line shows
// where the signal is, the carrier button retunes the channel onto it, and a second press moves
// it no further.
#include "SpectrRig.h"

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
    // The channel's QPSK signal at Carrier + Offset with the clock SignalClock (kHz), the
    // channel's clock set to it.
    void StartSignal(double SignalClock = Clock) {
        virelm::sim::SimConfig config = virelm::sim::SimConfig::Defaults();
        config.generation = 3;
        config.signalKHz[Ch] = Carrier + Offset;
        config.signalClockKHz[Ch] = SignalClock;
        Start(0, config);
        ASSERT_FALSE(Exits.exitCode());
        ASSERT_NE(BoardObj, nullptr);
        StopPolling();
        SimBoardControl::SetManualStepping(true);
        TVirelHWClass& board = *BoardObj;
        board.CurrentChannel = Ch;
        board.MCModKind[Ch] = 1;
        board.MCCarrFreq[Ch] = Carrier;
        board.MCClockFreq[Ch] = SignalClock;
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
