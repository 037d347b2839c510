// Read-outs that a timer refreshes: a box is rewritten only when its text changes, so that
// assistive technology announces a new value, not every poll.
#pragma once

#include <QLineEdit>

// Main thread.
inline void SetReadOut(QLineEdit* box, const QString& text) {
    if (box->text() != text)
        box->setText(text);
}
