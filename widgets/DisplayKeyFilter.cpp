#include "widgets/DisplayKeyFilter.h"

#include "platform/Services.h"

#include <QComboBox>
#include <QKeyEvent>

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

TComboKeysSwallowed::TComboKeysSwallowed(QComboBox* box) : QObject(box) {
    box->installEventFilter(this);
}

bool TComboKeysSwallowed::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel)
        return true;
    if (event->type() == QEvent::KeyPress) {
        // A key that types a character; arrows, paging keys, F4 and Alt+Down still choose.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool command =
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
        return !command && !text.isEmpty() && text.at(0).isPrint();
    }
    return QObject::eventFilter(watched, event);
}
