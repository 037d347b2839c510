// Spectrum window of the current channel.
#pragma once

#include <cstdint>

#include "widgets/Form.h"

class TfmSpectr : public TForm {
  public:
    TfmSpectr();

    // Complex-baseband block from the IQ reader; Fdis: its sampling rate in kHz.
    // Main thread; the block stays valid only during the call.
    void FFT(const void* lpData, std::uint32_t dwLength, float Fdis);

    // The window's channel box selects Row (0..15) without running its change action.
    void SelectChannel(int Row) { (void)Row; }
};

extern TfmSpectr* fmSpectr;
