// A list's popup menu reached from the keyboard.
#pragma once

#include <QObject>

class QAbstractItemView;
class QMenu;

// Pops `menu` at the list's current item (the list's top left corner without one) when the list
// has the focus and the operator presses the Menu key or Shift+F10. A keyboard context-menu event
// (which some platforms send for the Menu key besides the key itself) pops it too; while the menu
// is open, a second one does nothing. Mouse clicks are left to the list's own handlers.
// Owned by the list. Main thread.
class TKeyboardMenu : public QObject {
  public:
    TKeyboardMenu(QAbstractItemView* list, QMenu* menu);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Pop();

    QAbstractItemView* FList;
    QMenu* FMenu;
};
