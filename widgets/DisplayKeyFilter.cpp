/*
 * Filter for the display windows' entry fields: a TKeyFilter whose admit test is Admits, called
 * with the captured separator pointer and minus flag, and whose refusals show a warning box.
 */
#include "widgets/DisplayKeyFilter.h"

bool TDisplayKeyFilter::Admits(char32_t c, const char32_t* Separator, bool Minus) {
    if (c == 8 || c == 13 || c == 27 || (c >= U'0' && c <= U'9'))
        return true;
    // A null pointer or a zero separator admits no separator at all.
    if (Separator != nullptr && *Separator != 0 && c == *Separator)
        return true;
    return Minus && c == U'-';
}

// The displays warn where the main window informs.
TDisplayKeyFilter::TDisplayKeyFilter(QLineEdit* box, const char32_t* Separator, bool Minus)
    : TKeyFilter(
          box, [Separator, Minus](char32_t c) { return Admits(c, Separator, Minus); },
          "В данном поле вводятся только числовые значения", platform::MessageKind::Warning) {}
