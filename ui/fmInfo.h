// Information window: shows the frame tool's report of the demultiplexer.
#pragma once

#include "widgets/Form.h"

class TfmInfo : public TForm {
  public:
    TfmInfo();
};

extern TfmInfo* fmInfo;
