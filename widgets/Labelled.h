// Captions beside controls: a label whose buddy is the control, and whose text is also the
// control's accessible name (for screen readers and automated UI checks).
#pragma once

#include <QLabel>

// A label with `text` for `control`; the control's accessible name becomes the text.
inline QLabel* BuddyLabel(const QString& text, QWidget* control, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    control->setAccessibleName(text);
    return label;
}
