// About window: the program's version and release history.
#pragma once

#include "widgets/Form.h"

class TfmVerInf : public TForm {
  public:
    TfmVerInf();
};

extern TfmVerInf* fmVerInf;
