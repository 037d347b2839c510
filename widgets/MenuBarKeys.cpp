#include "widgets/MenuBarKeys.h"

#include "widgets/Form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

TMenuBarKeys::TMenuBarKeys(QMenuBar* Bar) : QObject(Bar), FBar(Bar) {
    qApp->installEventFilter(this);
}

TMenuBarKeys::~TMenuBarKeys() {
    qApp->removeEventFilter(this);
}

bool TMenuBarKeys::eventFilter(QObject* Watched, QEvent* Event) {
    // Key events reach the window system's window first, then the widgets: only the widgets count.
    if (FEntering || !Watched->isWidgetType())
        return false;
    switch (Event->type()) {
    case QEvent::ShortcutOverride: {
        // Alt alone is handled here only; the bar's own handling of it stays out.
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Alt && TForm::FormOf(Watched) != nullptr) {
            Event->ignore();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(Event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Alt) {
            if (!key->isAutoRepeat())
                FAltAlone = (mods & ~Qt::AltModifier) == Qt::NoModifier;
            return false;
        }
        FAltAlone = false;
        FWaitActive = false;
        if (key->key() == Qt::Key_F10 && mods == Qt::NoModifier && TForm::FormOf(Watched) != nullptr) {
            Toggle();
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && FAltAlone) {
            FAltAlone = false;
            if (TForm::FormOf(Watched) != nullptr)
                Toggle();
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        FAltAlone = false;
        FWaitActive = false;
        return false;
    case QEvent::WindowDeactivate:
        FAltAlone = false;
        return false;
    case QEvent::WindowActivate:
        if (Watched == FBar->window() && FWaitActive) {
            FWaitActive = false;
            // Once the activation is through and the window's control has the keyboard back.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (QApplication::activeWindow() == FBar->window() && !FBar->hasFocus())
                        Enter();
                },
                Qt::QueuedConnection);
        } else if (static_cast<QWidget*>(Watched)->isWindow()) {
            FWaitActive = false;
        }
        return false;
    default:
        return false;
    }
}

void TMenuBarKeys::Toggle() {
    if (FBar->hasFocus()) {
        Leave();
        return;
    }
    QWidget* window = FBar->window();
    if (!FBar->isVisible() || !window->isEnabled())
        return;
    if (QApplication::activeWindow() == window) {
        Enter();
        return;
    }
    FWaitActive = true;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void TMenuBarKeys::Enter() {
    // The bar's own road for a lone Alt: an Alt shortcut override seen by its window arms it, the
    // release of Alt then highlights the first menu and gives the bar the keyboard (it remembers
    // the control that had it). An Alt key event reports Alt among its modifiers by itself.
    FEntering = true;
    QKeyEvent over(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(FBar->parentWidget(), &over);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(FBar, &release);
    FEntering = false;
}

void TMenuBarKeys::Leave() {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(FBar, &esc);
}
