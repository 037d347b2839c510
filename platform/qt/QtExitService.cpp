#include "QtExitService.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdio>
#include <unistd.h>

namespace platform {

void QtExitService::exitNow(int code) {
    std::fflush(nullptr);
    _exit(code);
}

void QtExitService::requestQuit(int code) {
    if (!qApp)
        return;
    // Queued: takes effect once the loop runs, also when asked before it has started.
    QMetaObject::invokeMethod(
        qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

} // namespace platform
