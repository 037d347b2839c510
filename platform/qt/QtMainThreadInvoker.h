// MainThreadInvoker for a Qt program: a worker's queued call wakes the event loop, which runs
// the queue. Construct on the main thread after QApplication.
#pragma once

#include <QObject>
#include <functional>

#include "platform/MainThreadInvoker.h"

namespace platform {

// Lives on the main thread; its slot runs the invoker's queue. Workers reach it by a queued
// call by name, so the posted event is made and read inside Qt alone.
class QtServeReceiver : public QObject {
    Q_OBJECT
  public:
    explicit QtServeReceiver(std::function<void()> serve) : serve_(std::move(serve)) {}

  public slots:
    void serve() { serve_(); }

  private:
    std::function<void()> serve_;
};

class QtMainThreadInvoker : public MainThreadInvoker {
  public:
    QtMainThreadInvoker();
    ~QtMainThreadInvoker() override;

  protected:
    void requestService() override;

  private:
    QtServeReceiver* receiver_; // owned
};

} // namespace platform
