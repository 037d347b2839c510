// I/Q histogram window.
#pragma once

#include <cstdint>

#include "widgets/Form.h"

class TfmHistogramm : public TForm {
  public:
    TfmHistogramm();

    // One captured IQ block (soft symbols) from the IQ reader. Main thread; valid during the call.
    void DrawHistogram(const void* lpData, std::uint32_t dwLength);
};

extern TfmHistogramm* fmHistogramm;
