// The windows as the seventeen reader threads see them.
//
// The ui implements this interface once and hands it to the readers at their creation.
// Readers never touch a widget: VisibleDisplays() is the only member a reader calls on its own
// thread; every other member is called by a reader through MainThreadInvoker, so it runs on the
// main thread while the reader waits for it to return.
#pragma once

#include <cstdint>
#include <string>

// Bits of TReaderSinks::VisibleDisplays().
enum TDisplayBits : uint32_t {
    dbVectDiag = 1u << 0,   // fmVectDiag
    dbPanorama = 1u << 1,   // fmPanorama
    dbSpectr = 1u << 2,     // fmSpectr
    dbHistogramm = 1u << 3, // fmHistogramm
};

class TReaderSinks {
  public:
    virtual ~TReaderSinks() = default;

    // Any thread; never blocks and touches no widget. The display windows shown now, as a mask
    // of TDisplayBits (the ui keeps it in an atomic updated by the windows' show and hide).
    virtual uint32_t VisibleDisplays() const = 0;

    // Main thread. One completed IQ block: `data` is the driver's block, valid only during the
    // call (the IQ reader takes no further block before the call returns); `bytes` its length.
    // A block may arrive just after its window was hidden; the window then ignores it.
    virtual void DrawBlockVectDiag(const void* data, uint32_t bytes) = 0; // fmVectDiag.DrawVector
    virtual void PanoramaBlock(const void* data, uint32_t bytes) = 0;     // fmPanorama.FFT
    // fdisKHz: sampling rate of the baseband, 2 x MCClockFreq of the current channel, in kHz.
    virtual void PanoramaBlockFine(const void* data, uint32_t bytes, float fdisKHz) = 0; // FFT_T
    virtual void SpectrBlock(const void* data, uint32_t bytes, float fdisKHz) = 0;       // fmSpectr.FFT
    virtual void HistogramBlock(const void* data, uint32_t bytes) = 0; // fmHistogramm.DrawHistogram

    // Main thread. The IQ recording's size: the text goes into the cell (column 0, `row`) of
    // fmMain's sgRecSize, as it stands (e.g. "2 кБ").
    virtual void ShowRecSizeIQ(uint8_t row, const std::string& text) = 0;

    // Main thread. fmPUInfo.ShowInfo: append `text` and an empty line to the search window's memo.
    virtual void ShowSearchInfo(const std::string& text) = 0;
    // Main thread. fmPUInfo.ShowInfoF: clear the memo, load the analyser's report file (CP1251
    // text, CR LF or LF lines) decoded to Unicode, append an empty line. The readers call it only
    // for a report file that exists and is not empty.
    virtual void ShowSearchReport(const std::string& reportPath) = 0;

    // Main thread; must return at once (show the error box after returning, e.g. from a zero
    // timer): a recording file could not be created or written. The reader keeps serving its
    // stream; that recording stays without a file until it is stopped and started again.
    virtual void ShowRecordError(const std::string& text) = 0;
};
