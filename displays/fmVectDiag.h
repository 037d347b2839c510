// Constellation (vector diagram) window.
#pragma once

#include <cstdint>

#include "widgets/Form.h"

class TfmVectDiag : public TForm {
  public:
    TfmVectDiag();

    // One captured IQ block (soft symbols), handed over by the IQ reader. Main thread;
    // the block stays valid only during the call.
    void DrawVector(const void* lpData, std::uint32_t dwLength);

    // Capture-resume action of the window's third timer; the main window runs it when the
    // current channel changes while the window is shown. Main thread.
    void VectTimerTimer3() {}
    // The window's channel box selects Row (0..15) without running its change action.
    void SelectChannel(int Row) { (void)Row; }
};

extern TfmVectDiag* fmVectDiag;
