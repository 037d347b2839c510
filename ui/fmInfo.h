// Information window: shows the frame tool's report of the demultiplexer. A tool window without
// a close box; "Закрыть" or Esc hides it. Created once at start-up; main thread only.
#pragma once

#include <string>

#include "widgets/Form.h"

class QPlainTextEdit;
class QPushButton;

class TfmInfo : public TForm {
  public:
    TfmInfo();

    // Clears the memo, loads the text file FileName4 into it (UTF-8 when well-formed, otherwise
    // CP1251), then appends an empty line; does not show the window. A file that does not exist
    // or cannot be read gives one line saying so.
    void ShowInfo(const std::string& FileName4);

    // "Закрыть": hides the window.
    void bApplyClick();

    QPlainTextEdit* Memo = nullptr;
    QPushButton* bApply = nullptr;

  protected:
    // Placed at the centre of the main window on every showing.
    void FormShow() override;
};

extern TfmInfo* fmInfo;
