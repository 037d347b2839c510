// Synchronous calls from worker threads (the stream readers) into the main thread.
//
// invoke() on a worker queues the call and blocks until the main thread has run it.
// The main thread runs the queue in two ways:
//  - from its event loop: the Qt invoker overrides requestService() to post a wake-up that
//    calls servePending();
//  - while it waits for the workers to end (StopThreads): waitAndServe() runs only the
//    queued calls, nothing else (no timers, no input), so a worker blocked in invoke() can
//    finish.
// Without an event loop (tests) this class is a manual pump: call servePending() or
// waitAndServe() yourself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class MainThreadInvoker {
  public:
    // The constructing thread is the main thread.
    MainThreadInvoker();
    virtual ~MainThreadInvoker();
    MainThreadInvoker(const MainThreadInvoker&) = delete;
    MainThreadInvoker& operator=(const MainThreadInvoker&) = delete;

    // Runs fn on the main thread and returns when it has run. Called on the main thread it
    // runs fn at once. An exception thrown by fn is rethrown in the caller.
    // Blocks until the main thread serves the queue.
    void invoke(const std::function<void()>& fn);

    // Main thread: runs every call queued so far, in order; returns how many ran.
    // Never blocks on an empty queue.
    size_t servePending();

    // Main thread: waits at most `timeout` until a call is queued or notify() is called, then
    // runs the queued calls; returns how many ran. Meant for a loop such as
    //   while (!allReadersEnded()) invoker.waitAndServe(100ms);
    // in which each worker calls notify() when it ends, so the loop wakes at once.
    size_t waitAndServe(std::chrono::milliseconds timeout);

    // Any thread: wakes a main thread that sits in waitAndServe().
    void notify();

    // True on the thread that constructed the invoker.
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

    // Number of calls waiting to run.
    size_t pendingCount() const;

  protected:
    // Called on the worker right after it queued a call: tell the main thread's event loop to
    // run servePending(). The base class does nothing (manual pump).
    virtual void requestService() {}

  private:
    struct Call;
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Call*> queue_;
    bool notified_ = false;
    std::thread::id mainThread_;
};

} // namespace platform
