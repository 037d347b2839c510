// Entry fields of the display windows.
#pragma once

#include <QObject>

#include "widgets/KeyFilter.h"

class QLineEdit;

// Character filter of a display's entry field: digits, Backspace (8), Enter (13) and Esc (27)
// pass; where the field allows them also the decimal separator *Separator (read at every key;
// nullptr: none) and the minus sign. Any other typed character is dropped after the warning box
// "В данном поле вводятся только числовые значения"; pasted, dropped and other text that does not
// come one typed character at a time enters only when all of it is admitted (TKeyFilter). OnEnter
// runs on Enter, which never reaches the field; Esc goes on to the window, which closes. Main
// thread.
class TDisplayKeyFilter : public TKeyFilter {
  public:
    TDisplayKeyFilter(QLineEdit* box, const char32_t* Separator, bool Minus);

    // Whether a field with these settings admits character c.
    static bool Admits(char32_t c, const char32_t* Separator, bool Minus);
};
