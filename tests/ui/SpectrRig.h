// The spectrum window's tests: a started program on the simulated board with the opening pause
// off, recorded confirmations, and synthetic baseband blocks.
#pragma once

#include "DisplayWindow.h"
#include "MainGlobals.h"
#include "NoOpenPause.h"
#include "StartupFixture.h"
#include "board/DemodRegisters.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "fmSpectr.h"

#include <QCoreApplication>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

// Fields of a capture-control word ($160) as the board object writes it.
struct TIqWord {
    unsigned Master, StartStop, Channel, Format;
};

inline std::vector<TIqWord> IqWrites() {
    std::vector<TIqWord> out;
    for (const virelm::sim::RegisterWrite& w : virelm::sim::SimBoardControl::Writes())
        if (w.index == demodreg::RegIQ)
            out.push_back(
                {(w.value >> 4) & 1, (w.value >> 5) & 1, (w.value >> 16) & 15, (w.value >> 29) & 3});
    return out;
}

// Values written to register `index`, oldest first.
inline std::vector<std::uint32_t> WritesTo(std::uint32_t index) {
    std::vector<std::uint32_t> out;
    for (const virelm::sim::RegisterWrite& w : virelm::sim::SimBoardControl::Writes())
        if (w.index == index)
            out.push_back(w.value);
    return out;
}

class TSpectrRig : public TStartup {
  protected:
    void SetUp() override {
        TStartup::SetUp();
        OldConfirm = TDisplayWindow::Confirm;
        TDisplayWindow::Confirm = [this](const std::string& text) {
            Questions.push_back(text);
            return Answer;
        };
        UseSeparator(U',');
    }
    void TearDown() override {
        TDisplayWindow::Confirm = OldConfirm;
        TStartup::TearDown();
    }

    // Board mode with generation `generation`, channel Ch current at Carrier / Clock (kHz),
    // polling stopped, the board's pace held (manual stepping); logs and boxes cleared.
    void StartBoard(std::uint8_t generation = 3) {
        virelm::sim::SimConfig config = virelm::sim::SimConfig::Defaults();
        config.generation = generation;
        Start(0, config);
        ASSERT_FALSE(Exits.exitCode());
        ASSERT_NE(BoardObj, nullptr);
        StopPolling();
        virelm::sim::SimBoardControl::SetManualStepping(true);
        TVirelHWClass& board = *BoardObj;
        board.CurrentChannel = Ch;
        board.MCCarrFreq[Ch] = Carrier;
        board.MCClockFreq[Ch] = Clock;
        board.SetCarrierFreq_M(Ch);
        board.SetClockFreq_M(Ch);
        virelm::sim::SimBoardControl::ClearLogs();
        Messages.Texts.clear();
    }
    void Open() {
        fmSpectr->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(fmSpectr->isVisible());
    }

    // Complex 16-bit samples (I, Q) of N points: a sum of tones at offsets Tones (kHz) at sampling
    // rate Fs (kHz), each of amplitude Amp (16384 = 1).
    static std::vector<std::int16_t> Block(std::uint32_t N, double Fs, const std::vector<double>& Tones,
                                           double Amp = 4000) {
        std::vector<std::int16_t> iq(2 * N);
        for (std::uint32_t n = 0; n < N; ++n) {
            std::complex<double> v = 0;
            for (double f : Tones)
                v += std::polar(Amp, 2 * std::numbers::pi * f * n / Fs);
            iq[2 * n] = static_cast<std::int16_t>(std::lround(v.real()));
            iq[2 * n + 1] = static_cast<std::int16_t>(std::lround(v.imag()));
        }
        return iq;
    }
    // Hands Block to the window as the IQ reader would (bytes of the block, rate Fs).
    static void Feed(const std::vector<std::int16_t>& iq, double Fs) {
        fmSpectr->FFT(iq.data(), static_cast<std::uint32_t>(iq.size() * 2), static_cast<float>(Fs));
    }

    static constexpr std::uint8_t Ch = 2;
    static constexpr double Carrier = 1010000; // kHz
    static constexpr double Clock = 1000;      // kHz; the baseband runs at 2000 kHz

    std::vector<std::string> Questions;
    bool Answer = true;

  private:
    TNoOpenPause NoPause;
    std::function<bool(const std::string&)> OldConfirm;
};
