#include "widgets/DisplayKeyFilter.h"

#include "platform/Services.h"

namespace {

const char* const OnlyNumbers = "В данном поле вводятся только числовые значения";

} // namespace

bool TDisplayKeyFilter::Admits(char32_t c, const char32_t* Separator, bool Minus) {
    if (c == 8 || c == 13 || c == 27 || (c >= U'0' && c <= U'9'))
        return true;
    if (Separator != nullptr && *Separator != 0 && c == *Separator)
        return true;
    return Minus && c == U'-';
}

// The filter asks once per typed character; the displays warn where the main window informs.
TDisplayKeyFilter::TDisplayKeyFilter(QLineEdit* box, const char32_t* Separator, bool Minus)
    : TKeyFilter(
          box,
          [Separator, Minus](char32_t c) {
              if (Admits(c, Separator, Minus))
                  return true;
              platform::Messages().warning(OnlyNumbers);
              return false;
          },
          "") {}
