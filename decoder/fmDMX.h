// Demultiplexer settings window.
#pragma once

#include "DMX.h"
#include "widgets/Form.h"

class TfmDMX : public TForm {
  public:
    TfmDMX();

    TDMX DMX{}; // persisted settings record
};

extern TfmDMX* fmDMX;
