// The windows as the reader threads see them: hand-over of IQ blocks to the visible displays,
// the IQ recording's size cell and the FEC-search window.
#pragma once

#include "board/ReaderSinks.h"

class TWindowSinks : public TReaderSinks {
  public:
    // Any thread: reads the windows' atomic visibility; the window instances exist before the
    // readers start and after they have ended.
    uint32_t VisibleDisplays() const override;

    // Main thread (through the invoker). A window that has been hidden meanwhile gets nothing.
    void DrawBlockVectDiag(const void* data, uint32_t bytes) override;
    void PanoramaBlock(const void* data, uint32_t bytes) override;
    void PanoramaBlockFine(const void* data, uint32_t bytes, float fdisKHz) override;
    void SpectrBlock(const void* data, uint32_t bytes, float fdisKHz) override;
    void HistogramBlock(const void* data, uint32_t bytes) override;
    void ShowRecSizeIQ(uint8_t row, const std::string& text) override;
    void ShowSearchInfo(const std::string& text) override;
    void ShowSearchReport(const std::string& reportPath) override;
    // Returns at once; the error box follows from the message loop.
    void ShowRecordError(const std::string& text) override;
};
