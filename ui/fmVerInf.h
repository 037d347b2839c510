// About window: the program's version and release history. Created once at start-up, afterwards
// only shown (non-modal) and hidden; "Закрыть" or Esc hides it.
#pragma once

#include "widgets/Form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfmVerInf : public TForm {
  public:
    TfmVerInf();

    // "Закрыть": hides the window. Main thread.
    void bApplyClick();

    QLabel* Panel1 = nullptr;        // the version line
    QPlainTextEdit* Memo1 = nullptr; // the release history, read-only
    QPushButton* bApply = nullptr;

  protected:
    // Every show: the version line is set again and the window is placed over the centre of the
    // main window.
    void FormShow() override;
};

extern TfmVerInf* fmVerInf;
