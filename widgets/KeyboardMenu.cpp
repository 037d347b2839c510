/*
 * Filter on an item view that pops up a given menu from the keyboard. The Menu key, Shift+F10 or a
 * keyboard-reason context-menu event each call Pop. Pop places the menu at the centre of the
 * current item.
 */
#include "widgets/KeyboardMenu.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

TKeyboardMenu::TKeyboardMenu(QAbstractItemView* list, QMenu* menu) : QObject(list), FList(list), FMenu(menu) {
    list->installEventFilter(this);
}

bool TKeyboardMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is stripped, so the same keys pressed on the keypad still count.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
            (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
            Pop();
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu &&
               static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        Pop();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TKeyboardMenu::Pop() {
    // A menu that is already open or is disabled is not popped up again.
    if (FMenu->isVisible() || !FMenu->isEnabled())
        return;
    const QModelIndex current = FList->currentIndex();
    const QPoint at = current.isValid() ? FList->viewport()->mapToGlobal(FList->visualRect(current).center())
                                        : FList->mapToGlobal(QPoint(0, 0));
    FMenu->popup(at);
}
