// A named event of the board driver: the driver signals it once per completed block, a stream
// reader waits on it. It counts its signals, so a reader that was late still sees every block;
// each successful wait consumes one signal. A reader holds one block at a time and waits again
// only when it is done with it, so a wait also hands back every block taken before it: the
// driver's view of which ring slots it may refill. A wait may also end by a stop request of its
// own, which consumes nothing. Thread-safe; no busy waiting.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>

namespace platform {

class NamedEvent {
  public:
    // Signaled: one block consumed; Timeout: none came in time; Stopped: the wait's stop token
    // was (or became) requested, and no signal was consumed, also when some were pending.
    enum class WaitResult { Signaled, Timeout, Stopped };

    explicit NamedEvent(std::string name);
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    const std::string& name() const { return name_; }

    // Adds one pending signal and wakes one waiter. Any thread.
    void signal();

    // Waits at most timeoutMs milliseconds for a pending signal and consumes it; returns at
    // once with Stopped when stop is requested before or during the wait. timeoutMs 0 only
    // tests. Any thread.
    WaitResult wait(uint32_t timeoutMs, std::stop_token stop = {});

    // Drops every pending signal and restarts the counts below (DMA stop and start).
    void clear();

    // Signals not yet consumed by a wait.
    uint64_t pending() const;
    // Signals consumed since the last clear whose blocks the waiter has handed back: those it
    // had taken when it last began a wait. Block n (counted from 0 since the clear) is handed
    // back when this exceeds n (the driver's overrun check).
    uint64_t handedBack() const;
    // Threads blocked in wait() now. A waiter counts only once it has released the event's lock
    // inside the wait, so a stop requested after this is seen above zero must wake it.
    unsigned waiters() const;

  private:
    const std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable_any signaled_; // also woken by a waiter's stop request
    uint64_t pending_ = 0;
    uint64_t taken_ = 0;      // signals consumed since the last clear
    uint64_t handedBack_ = 0; // taken_ when the last wait began
    unsigned waiters_ = 0;
};

} // namespace platform
