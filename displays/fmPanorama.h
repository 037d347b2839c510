// Panorama window: wideband and fine view of the ADC band.
#pragma once

#include <cstdint>

#include "widgets/Form.h"
#include "board/PanoramaSettings.h"

// The persisted fields (CentrFreq, UsredNew, RefSpeed, Opora, ViewBand) are the window's own.
class TfmPanorama : public TForm, public TPanoramaSettings {
  public:
    TfmPanorama();

    bool NeedUpdate = false; // reset the view at the next show (set by the options window)

    // Wideband block (16-bit ADC samples) from the IQ reader. Main thread; valid during the call.
    void FFT(const void* lpData, std::uint32_t dwLength);
    // Fine-view block (complex baseband); Fdis: sampling rate of the block in kHz.
    void FFT_T(const void* lpData, std::uint32_t dwLength, float Fdis);
};

extern TfmPanorama* fmPanorama;
