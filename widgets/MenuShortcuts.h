// The shortcuts of a window's menu bar, answered from every program window.
#pragma once

#include <QObject>

class QAction;
class QKeyEvent;
class QMenuBar;
class TForm;

// The items of Bar answer their shortcuts in every program window (TForm) that no modal window
// blocks, as the main window's menu did: in the bar's own window and in the tool windows it owns
// through the items' window shortcuts (Qt hands a tool window's keys to its owner's window
// shortcuts), in every other window through shortcuts of that window, made at its first key. There
// a key the window already takes as a shortcut of its own keeps its own meaning (in a tool window
// of the bar's window Qt would find both and act on neither: none has such a key). An item acts
// only while it and its menu are enabled, and then a text box does not keep its key for itself
// (Ctrl+Z is a text box's undo). Owned by Bar. Main thread.
class TMenuShortcuts : public QObject {
  public:
    explicit TMenuShortcuts(QMenuBar* Bar);
    ~TMenuShortcuts() override;

    // The item can act: it, its menu and the menu's entry in the bar are enabled.
    static bool ItemLive(const QAction* Item);

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    // The enabled item, in an enabled menu, whose shortcut is the key; nullptr when none.
    QAction* LiveItemFor(const QKeyEvent* Key) const;
    // Form's shortcuts of the items, made once, enabled as their items are.
    void Cover(TForm* Form);

    QMenuBar* FBar;
};
