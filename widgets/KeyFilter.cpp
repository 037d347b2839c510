#include "widgets/KeyFilter.h"

#include "platform/Services.h"
#include "widgets/SlotGuard.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

TKeyFilter::TKeyFilter(QLineEdit* box, std::function<bool(char32_t)> Admits, std::string Refused)
    : QObject(box), FAdmits(std::move(Admits)), FRefused(std::move(Refused)) {
    box->installEventFilter(this);
}

std::function<bool(char32_t)> TKeyFilter::Numeric(char32_t separator) {
    return [separator](char32_t c) {
        return c == 8 || c == 13 || (c >= U'0' && c <= U'9') || (c <= 255 && c == separator);
    };
}

bool TypesNoCharacter(int key) {
    switch (key) {
    case Qt::Key_Delete: // X11 reports it with the text "\x7f"
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

bool TKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (TypesNoCharacter(key->key()))
        return false;
    char32_t c = 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        c = 13;
        break;
    case Qt::Key_Backspace:
        c = 8;
        break;
    default: {
        const QString text = key->text();
        if (text.isEmpty())
            return false; // no character typed
        const QVector<uint> codes = text.toUcs4();
        c = codes.isEmpty() ? 0 : codes.front();
    }
    }
    if (!FAdmits(c)) {
        if (!FRefused.empty())
            RunGuarded([this] { platform::Messages().information(FRefused); });
        return true;
    }
    if (c == 13) {
        if (OnEnter)
            RunGuarded(OnEnter);
        return true;
    }
    return false;
}

TKeyFilter* NumericKeyFilter(QLineEdit* box, const char32_t* separator) {
    return new TKeyFilter(
        box, [separator](char32_t c) { return TKeyFilter::Numeric(*separator)(c); },
        "В данном поле должны вводится только числовые значения!");
}

TComboKeysSwallowed::TComboKeysSwallowed(QComboBox* box, bool SwallowWheel)
    : QObject(box), FSwallowWheel(SwallowWheel) {
    box->installEventFilter(this);
}

bool TComboKeysSwallowed::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && FSwallowWheel)
        return true;
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
