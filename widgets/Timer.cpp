/*
 * Routes each tick to OnTimer under the error handler.
 */
#include "widgets/Timer.h"

#include "widgets/SlotGuard.h"

TTimer::TTimer(const QString& name, int intervalMs, QObject* parent) : QTimer(parent) {
    setObjectName(name);
    setInterval(intervalMs);
    connect(this, &QTimer::timeout, this, [this] {
        if (OnTimer)
            RunGuarded(OnTimer);
    });
}

void TTimer::SetEnabled(bool on) {
    // start() on an active timer restarts the interval, delaying the next tick.
    if (!on)
        stop();
    else if (!isActive())
        start();
}
