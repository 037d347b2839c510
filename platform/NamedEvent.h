// A named event of the board driver: the driver signals it once per completed block, a stream
// reader waits on it. It counts its signals, so a reader that was late still sees every block;
// each successful wait consumes one signal. Thread-safe; no busy waiting.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace platform {

class NamedEvent {
  public:
    enum class WaitResult { Signaled, Timeout };

    explicit NamedEvent(std::string name);
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    const std::string& name() const { return name_; }

    // Adds one pending signal and wakes one waiter. Any thread.
    void signal();

    // Waits at most timeoutMs milliseconds for a pending signal and consumes it.
    // timeoutMs 0 only tests. Any thread.
    WaitResult wait(uint32_t timeoutMs);

    // Drops every pending signal (DMA stop and start).
    void clear();

    // Signals not yet consumed by a wait (the driver's overrun check).
    uint64_t pending() const;

  private:
    const std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable signaled_;
    uint64_t pending_ = 0;
};

} // namespace platform
