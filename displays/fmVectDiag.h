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
};

extern TfmVectDiag* fmVectDiag;
