#include "widgets/MenuShortcuts.h"

#include "widgets/Form.h"
#include "widgets/SlotGuard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <vector>

namespace {

// A window's shortcut made for a menu item names the item; a window that has them is marked.
constexpr const char* ItemProperty = "menuItem";
constexpr const char* CoveredProperty = "menuShortcutsMade";

// The items of the bar's menus that carry a shortcut.
std::vector<QAction*> ShortcutItems(const QMenuBar* Bar) {
    std::vector<QAction*> items;
    for (QAction* menu : Bar->actions())
        if (menu->menu() != nullptr)
            for (QAction* item : menu->menu()->actions())
                if (!item->shortcut().isEmpty())
                    items.push_back(item);
    return items;
}

// The window takes Keys as a shortcut of its own: a shortcut, an action of one of its widgets or a
// button's key.
bool OwnShortcut(const TForm* Form, const QKeySequence& Keys) {
    for (const QShortcut* shortcut : Form->findChildren<QShortcut*>())
        if (shortcut->key() == Keys && !shortcut->property(ItemProperty).isValid())
            return true;
    for (const QAbstractButton* button : Form->findChildren<QAbstractButton*>())
        if (button->shortcut() == Keys)
            return true;
    QList<const QWidget*> widgets{Form};
    for (const QWidget* widget : Form->findChildren<QWidget*>())
        widgets.push_back(widget);
    for (const QWidget* widget : widgets)
        for (const QAction* action : widget->actions())
            if (action->shortcuts().contains(Keys))
                return true;
    return false;
}

// Keys in Form reach the window shortcuts of Window: it is Window, or a tool window it owns (whose
// keys Qt hands to its owner's window shortcuts).
bool ReachedByWindowShortcuts(const QWidget* Form, const QWidget* Window) {
    return Form == Window || (Form->windowType() == Qt::Tool && Form->parentWidget() != nullptr &&
                              Form->parentWidget()->window() == Window);
}

} // namespace

bool TMenuShortcuts::ItemLive(const QAction* Item) {
    if (!Item->isEnabled())
        return false;
    for (QWidget* owner : Item->associatedWidgets())
        if (auto* menu = qobject_cast<QMenu*>(owner))
            if (!menu->isEnabled() || !menu->menuAction()->isEnabled())
                return false;
    return true;
}

TMenuShortcuts::TMenuShortcuts(QMenuBar* Bar) : QObject(Bar), FBar(Bar) {
    qApp->installEventFilter(this);
}

TMenuShortcuts::~TMenuShortcuts() {
    qApp->removeEventFilter(this);
}

QAction* TMenuShortcuts::LiveItemFor(const QKeyEvent* Key) const {
    const Qt::KeyboardModifiers mods = Key->modifiers() & ~Qt::KeypadModifier;
    const QKeySequence typed(static_cast<int>(mods) | Key->key());
    for (QAction* item : ShortcutItems(FBar))
        if (item->shortcut() == typed && ItemLive(item))
            return item;
    return nullptr;
}

void TMenuShortcuts::Cover(TForm* Form) {
    if (!Form->property(CoveredProperty).toBool()) {
        Form->setProperty(CoveredProperty, true);
        for (QAction* item : ShortcutItems(FBar)) {
            if (OwnShortcut(Form, item->shortcut()))
                continue;
            auto* shortcut = new QShortcut(item->shortcut(), Form);
            shortcut->setContext(Qt::WindowShortcut);
            shortcut->setProperty(ItemProperty, QVariant::fromValue<QObject*>(item));
            connect(shortcut, &QShortcut::activated, item, [item] {
                if (ItemLive(item))
                    RunGuarded([item] { item->trigger(); });
            });
        }
    }
    for (QShortcut* shortcut : Form->findChildren<QShortcut*>()) {
        const QVariant item = shortcut->property(ItemProperty);
        if (item.isValid()) {
            const auto* action = qobject_cast<QAction*>(item.value<QObject*>());
            shortcut->setEnabled(action != nullptr && ItemLive(action));
        }
    }
}

bool TMenuShortcuts::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::ShortcutOverride)
        return false;
    TForm* form = TForm::FormOf(Watched);
    if (form == nullptr)
        return false;
    // The shortcuts are looked up after this event: the window's own are made and set now.
    if (!ReachedByWindowShortcuts(form, FBar->window()))
        Cover(form);
    if (LiveItemFor(static_cast<QKeyEvent*>(Event)) == nullptr)
        return false;
    // Not accepted: the key goes to the shortcuts, not to the text box.
    Event->ignore();
    return true;
}
