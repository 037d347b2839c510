// A window timer named as in the system: switching on a running timer does not restart it.
#pragma once

#include <QTimer>
#include <functional>

class TTimer : public QTimer {
  public:
    // Interval in ms; the timer starts off.
    TTimer(const QString& name, int intervalMs, QObject* parent);

    bool Enabled() const { return isActive(); }
    // Main thread. On: starts the timer unless it runs; off: stops it.
    void SetEnabled(bool on);

    // Main thread, on every tick; run through the general error handler.
    std::function<void()> OnTimer;
};
