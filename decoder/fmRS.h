// Reed-Solomon decoder window.
#pragma once

#include "widgets/Form.h"
#include "RS.h"

class TfmRS : public TForm {
  public:
    TfmRS();

    TRS RS{}; // persisted settings record
};

extern TfmRS* fmRS;
