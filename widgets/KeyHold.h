// Keys held back from one window while it is not ready for them.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

// While holding, the key presses and releases that reach the widgets of Window are kept instead of
// delivered; Release hands them on in their order to the widgets they were meant for (those still
// there), Drop forgets them. Keys that act as shortcuts are not held: they act before a widget
// sees them. Owned by Window. Main thread.
class TKeyHold : public QObject {
  public:
    explicit TKeyHold(QWidget* Window);
    ~TKeyHold() override;

    void Hold();
    void Release();
    void Drop();
    bool Holding() const noexcept { return FHolding; }

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    struct THeld {
        QPointer<QObject> Receiver;
        std::unique_ptr<QKeyEvent> Key;
    };

    void Stop();

    QWidget* FWindow;
    bool FHolding = false;
    std::vector<THeld> FHeld;
};
