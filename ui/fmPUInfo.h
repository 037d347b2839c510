// FEC-search window: progress lines of a search and the analyser's report.
#pragma once

#include <string>

#include "widgets/Form.h"

class QPlainTextEdit;
class QPushButton;

class TfmPUInfo : public TForm {
  public:
    TfmPUInfo();

    // Main thread. Appends Str and an empty line to the memo.
    void ShowInfo(const std::string& Str);
    // Main thread. Clears the memo, loads the lines of the text file FileName6 (CP1251, or UTF-8
    // when it is well-formed UTF-8), then appends an empty line; does not show the window.
    // A file that cannot be read leaves the memo empty.
    void ShowInfoF(const std::string& FileName6);

    QPlainTextEdit* Memo = nullptr;
    QPushButton* bApply = nullptr;
};

extern TfmPUInfo* fmPUInfo;
