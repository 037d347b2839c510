/*
 * Counts driver signals under one mutex: signal() adds a pending one, wait() consumes one and
 * keeps the taken and handed-back counts, clear() resets all three.
 */
#include "NamedEvent.h"

#include <chrono>

namespace platform {

NamedEvent::NamedEvent(std::string name) : name_(std::move(name)) {}

void NamedEvent::signal() {
    {
        std::lock_guard lock(mutex_);
        ++pending_;
    }
    signaled_.notify_one();
}

NamedEvent::WaitResult NamedEvent::wait(uint32_t timeoutMs, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // Beginning a wait hands back every block taken before it: after three successful waits since
    // clear(), this sets handedBack_ to 3.
    handedBack_ = taken_;
    // The stop is looked at first: a wake by stop never takes a block, pending or not.
    ++waiters_;
    signaled_.wait_for(lock, stop, std::chrono::milliseconds(timeoutMs), [&] { return pending_ > 0; });
    --waiters_;
    if (stop.stop_requested())
        return WaitResult::Stopped;
    // No pending signal after the wait means the timeout ran out.
    if (pending_ == 0)
        return WaitResult::Timeout;
    --pending_;
    ++taken_;
    return WaitResult::Signaled;
}

void NamedEvent::clear() {
    std::lock_guard lock(mutex_);
    pending_ = 0;
    taken_ = 0;
    handedBack_ = 0;
}

uint64_t NamedEvent::pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

uint64_t NamedEvent::handedBack() const {
    std::lock_guard lock(mutex_);
    return handedBack_;
}

unsigned NamedEvent::waiters() const {
    std::lock_guard lock(mutex_);
    return waiters_;
}

} // namespace platform
