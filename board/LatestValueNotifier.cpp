/*
 * Post overwrites one shared slot under the mutex and wakes the single worker thread. The worker
 * takes the latest value and calls the delivery with the lock released.
 */
#include "LatestValueNotifier.h"

TLatestValueNotifier::TLatestValueNotifier(std::function<void(std::uint64_t)> Deliver)
    : deliver_(std::move(Deliver)), thread_([this] { Run(); }) {}

void TLatestValueNotifier::Post(std::uint64_t Value) {
    {
        std::lock_guard lock(mutex_);
        value_ = Value;
        pending_ = true;
    }
    posted_.notify_one();
}

void TLatestValueNotifier::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    posted_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void TLatestValueNotifier::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        posted_.wait(lock, [&] { return pending_ || stop_; });
        if (stop_)
            return;
        const std::uint64_t value = value_;
        pending_ = false;
        // The lock is released during delivery, so Post waits only for the short copy, never for
        // the consumer.
        lock.unlock();
        try {
            deliver_(value);
        } catch (...) {
        }
        lock.lock();
    }
}
