// MainThreadInvoker for a Qt program: a worker's queued call wakes the event loop, which runs
// the queue. Construct on the main thread after QApplication.
#pragma once

#include <QObject>
#include <QPointer>

#include "platform/MainThreadInvoker.h"

namespace platform {

class QtMainThreadInvoker : public MainThreadInvoker {
  public:
    QtMainThreadInvoker();
    ~QtMainThreadInvoker() override;

  protected:
    void requestService() override;

  private:
    QObject* receiver_; // lives on the main thread; owned
};

} // namespace platform
