#include "QtMainThreadInvoker.h"

#include <QMetaObject>

namespace platform {

QtMainThreadInvoker::QtMainThreadInvoker() : receiver_(new QtServeReceiver([this] { servePending(); })) {}

QtMainThreadInvoker::~QtMainThreadInvoker() {
    delete receiver_;
}

void QtMainThreadInvoker::requestService() {
    // Runs on a worker: post the serve to the main thread's event loop. A serve that finds the
    // queue already emptied (by StopThreads) does nothing.
    QMetaObject::invokeMethod(receiver_, "serve", Qt::QueuedConnection);
}

} // namespace platform
