// A menu bar reached from the keyboard.
#pragma once

#include <QObject>

class QMenuBar;

// F10, or Alt pressed and released alone, in any program window (TForm) that no modal window
// blocks puts the keyboard on Bar: its window comes to the front (the keyboard moves once it is
// the active window) with the first menu highlighted; the arrow keys move along the bar, Down or
// Enter opens a menu, Esc leaves the bar and gives the keyboard back to where it was. F10 or a
// lone Alt on the bar leaves it too. Owned by Bar. Main thread.
class TMenuBarKeys : public QObject {
  public:
    explicit TMenuBarKeys(QMenuBar* Bar);
    ~TMenuBarKeys() override;

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    void Toggle();
    void Enter();
    void Leave();

    QMenuBar* FBar;
    bool FAltAlone = false;   // Alt is down and no other key or button went down since
    bool FWaitActive = false; // the bar's window was asked to come to the front
    bool FEntering = false;   // our own events to the bar are under way
};
