// I/Q histogram window "Гистограмма": how the current channel's soft symbols are distributed,
// one plot of the I values above one of the Q values, 256 bins each, accumulated over every
// captured block until the operator double-clicks a plot or the window is shown again. Main
// thread only.
#pragma once

#include <cstdint>

#include "HistogramCounts.h"
#include "SoftSymbolWindow.h"

class TScopeExCtrl;
class TSLScope;
class TTimer;

class TfmHistogramm : public TSoftSymbolWindow {
  public:
    TfmHistogramm();
    ~TfmHistogramm() override;

    // One captured IQ block (soft symbols, LengthBlk bytes) from the IQ reader, which waits
    // meanwhile; runs DrawBlock. The block is read only during the call.
    void DrawHistogram(const void* InpMass, std::uint32_t LengthBlk);
    // Counts one block and redraws both plots.
    void DrawBlock(const void* InpMass, std::uint32_t LengthBlk);

    const THistogramCounts& Counts() const { return FCounts; }

    // Plots, their companions and the timers by their system names.
    TSLScope* iPlot1 = nullptr; // "I - канал"
    TSLScope* iPlot2 = nullptr; // "Q - канал"
    TScopeExCtrl* Hist1ExCtrl = nullptr;
    TScopeExCtrl* Hist2ExCtrl = nullptr;
    TTimer* HistoTimers1 = nullptr; // capture, 50 ms
    TTimer* HistoTimers2 = nullptr; // slow-rate resume, 10 ms

  protected:
    void FormShow() override;
    void OpenAfterPause() override;
    void FormClose() override;

  private:
    // A double click on either plot: all 512 counts back to 0 and both plots' full view; the
    // plots show the counts with the next block.
    void iPlot1DblClick();
    void iPlot2DblClick();
    void ClearCounts();
    // Both plots without points, in their full view.
    void ClearPlots();
    // Both plots redrawn from the counts.
    void ShowCounts();
    static void ShowPlot(TSLScope* Plot, TScopeExCtrl* Ctrl, const double* Y, std::uint64_t Max);

    THistogramCounts FCounts;
};

extern TfmHistogramm* fmHistogramm;
