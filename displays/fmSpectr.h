// Spectrum window of the current channel: the averaged power spectrum of the channel's complex
// baseband (IQ capture format 1, sampled at twice the clock rate), optionally raised to a power
// first; sets the channel's carrier and clock from a marker, two cursors or the strongest lines.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "DisplayWindow.h"
#include "FftSpectrum.h"
#include "ScopeExCtrl.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class TSLScope;
class TTimer;

class TfmSpectr : public TDisplayWindow {
  public:
    TfmSpectr();
    ~TfmSpectr() override;

    // Complex-baseband block from the IQ reader: LengthH bytes of 16-bit I/Q pairs; Fdis: its
    // sampling rate in kHz (twice the current channel's clock). Main thread. The block is copied
    // before the call returns; the pacing timer works on the copy. A block that arrives while a
    // block is being taken in (a message box's loop) is dropped.
    void FFT(const void* PMas, std::uint32_t LengthH, float Fdis);

    // The main window's channel lists: the channel box shows Row (0..15) without running its
    // change action; the average starts afresh. Main thread.
    void SelectChannel(int Row);

    // Spectrum of one sub-block of N = FFT_Size complex samples (LengthH: samples available
    // there), drawn at once. Fewer samples than N: nothing.
    void FFT_Block(const std::int16_t* PMas, std::uint32_t LengthH);

    // ---- Controls -------------------------------------------------------------------------------
    QPushButton* bRefresh = nullptr;
    QLineEdit* edUsred = nullptr;
    QComboBox* cbHarm = nullptr;
    QComboBox* cbSizeFFT = nullptr;
    QLineEdit* edRef = nullptr;
    QToolButton* sbSpectrPan = nullptr;
    QToolButton* sbSpectrZoom = nullptr;
    QToolButton* sbSpectrZoomOut = nullptr;
    QToolButton* sbSpectrZoomIm = nullptr;
    QToolButton* sbSpectrMouseArea = nullptr;
    QToolButton* sbCursors = nullptr;
    QComboBox* CbNumChannel = nullptr;
    QPushButton* bbMaxVN = nullptr; // carrier
    QPushButton* bbMaxTI = nullptr; // clock
    TSLScope* iXYPlotSpectr = nullptr;
    QFrame* mrkObj = nullptr;
    QLabel* mrkLbl = nullptr;
    QTimer* mrkTmr = nullptr;
    QMenu* pmMarker = nullptr;
    QAction* pmCarrMarker = nullptr;
    QAction* pmClockMarker = nullptr;
    TTimer* TimerFFT = nullptr;      // sub-block pacing, interval set per block
    TTimer* RefreshTimer1 = nullptr; // capture, 50 ms
    TTimer* RefreshTimer2 = nullptr; // slow-rate resume, 50 ms

    // ---- State (main thread) --------------------------------------------------------------------
    TScopeExCtrl SpectrExCtrl;
    bool NewFFT = false;  // rebuild the transform at the next block
    float FClock = 0;     // sampling rate of the baseband, kHz
    double CarrFreq = 0;  // last carrier set by the carrier button, kHz
    double ClockFreq = 0; // last clock set by the clock button, kHz
    bool Refresh = false; // set on opening, cleared by the first drawing
    bool CarrSetted = false, ClockSetted = false;
    std::array<std::uint8_t, 16> OldPLL1{}; // saved clock tracking flags
    std::array<std::uint8_t, 16> OldPLL2{}; // saved carrier tracking flags
    std::uint32_t FFT_Size = 0;             // size of the transform in use
    std::uint32_t FFT_SizeNew = 16384;      // requested size, 1024..32768
    std::uint16_t Usred = 0, UsredNew = 20; // averaging in use and requested, 1..256
    unsigned Harm = 1;                      // power P of the samples
    float Reference = 0;                    // subtracted from the spectrum, dB
    float Step_X = 0;                       // bin spacing, kHz
    std::uint32_t Length = 0;               // complex samples of the block handed over
    std::uint32_t L_Blk = 0;                // samples per sub-block
    std::uint32_t Amnt_Blk = 0;             // whole sub-blocks in the block
    std::uint32_t Cnt_Blk = 0;              // next sub-block to transform
    std::uint32_t Step = 0;                 // sub-blocks advanced per transform
    // The last drawn spectrum in display order (point i at -FClock/2 + i Step_X), dB; DrawCount
    // points of it valid (none after a change of channel until the next spectrum).
    std::vector<double> MassMeadia;
    std::uint32_t DrawCount = 0;
    // Blocks taken in since the program started (a block dropped while another was taken in
    // does not count).
    std::uint64_t Blocks = 0;
    // The averaged spectrum minus the reference in transform order (FFT_Size values), or nullptr
    // before the first spectrum (of the channel shown).
    const float* UsredFFT() const { return FDrawn; }
    // The transform in use (nullptr while it is rebuilt).
    const TFftSpectrum* Transform() const { return Spectrum.get(); }

  protected:
    void FormShow() override;
    void OpenAfterPause() override;
    void FormClose() override;

  private:
    void FormCreate();
    QWidget* BuildTopPanel();
    QWidget* BuildToolPanel();
    void BuildPlot();
    void Connect();

    // (Re)builds the transform of (Size, UsredD); the ring starts empty.
    void FFT_InitSpectr(std::uint32_t Size, std::uint16_t UsredD);
    void FFT_DestroySpectr();
    void TimerFFTTimer();
    void RefreshTimer1Timer();
    void RefreshTimer2Timer();
    void DrawSpectr(const float* Values);
    // The pacing stopped: the kept block is not drawn further.
    void StopPacing();
    // The average starts afresh, the pacing stops and the buttons wait for the next spectrum (on
    // show and on a change of channel).
    void RestartAverage();

    void bbMaxVNClick();
    void bbMaxTIClick();
    void cbHarmChange(int Index);
    void cbSizeFFTChange(int Index);
    void edUsredEnter();
    void edRefEnter();
    void CbNumChannelChange(int Index);
    void sbCursorsClick();
    // Carrier Value (kHz) for the current channel: held within the input mode's range, set,
    // the main window refreshed.
    void SetCarrier(double Value);
    void SetClock(double Value);

    std::unique_ptr<TFftSpectrum> Spectrum;
    std::vector<std::int16_t> In_FFT; // copy of the block last handed over (I, Q pairs)
    std::vector<float> FDisplay;      // the drawn spectrum in display order
    const float* FDrawn = nullptr;
    bool FTakingBlock = false; // inside FFT: a nested hand-over is dropped
    // What the average was made of: a change starts it afresh.
    int FLastChannel = -1;
    int FLastModKind = -1;
    double FLastCarrier = 0;
    float FLastFdis = 0;
};

extern TfmSpectr* fmSpectr;
