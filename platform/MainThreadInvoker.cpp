/*
 * Hands calls from worker threads to the main thread through a queue of pointers to Call records
 * on the workers' stacks, all guarded by one mutex. invoke() queues a record and sleeps on that
 * record's own condition variable. servePending() or waitAndServe() on the main thread pops each
 * record, runs it and marks it done.
 */
#include "MainThreadInvoker.h"

namespace platform {

// One queued call; lives on the stack of the worker that waits for it.
struct MainThreadInvoker::Call {
    const std::function<void()>* fn;
    std::exception_ptr error;
    bool done = false;
    std::condition_variable finished;
};

MainThreadInvoker::MainThreadInvoker() : mainThread_(std::this_thread::get_id()) {}

MainThreadInvoker::~MainThreadInvoker() = default;

void MainThreadInvoker::invoke(const std::function<void()>& fn) {
    if (isMainThread()) {
        fn();
        return;
    }
    Call call;
    call.fn = &fn;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(&call);
    }
    queued_.notify_all();
    requestService();
    std::unique_lock lock(mutex_);
    // done is set under mutex_, so this wait cannot miss the notify; call must stay alive until
    // then because the main thread writes into it.
    call.finished.wait(lock, [&] { return call.done; });
    if (call.error)
        std::rethrow_exception(call.error);
}

size_t MainThreadInvoker::servePending() {
    size_t ran = 0;
    std::unique_lock lock(mutex_);
    // Clears an earlier notify(), so the next waitAndServe() waits again.
    notified_ = false;
    while (!queue_.empty()) {
        Call* call = queue_.front();
        queue_.pop_front();
        // Unlocked while fn runs so workers can keep queuing; calls queued meanwhile also run
        // before this loop ends.
        lock.unlock();
        std::exception_ptr error;
        try {
            (*call->fn)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        call->error = error;
        call->done = true;
        call->finished.notify_one();
        ++ran;
    }
    return ran;
}

size_t MainThreadInvoker::waitAndServe(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(mutex_);
        // Ends early on a queued call or a notify(); after a timeout whatever is queued is still
        // served.
        queued_.wait_for(lock, timeout, [&] { return !queue_.empty() || notified_; });
    }
    return servePending();
}

void MainThreadInvoker::notify() {
    {
        std::lock_guard lock(mutex_);
        notified_ = true;
    }
    queued_.notify_all();
}

size_t MainThreadInvoker::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace platform
