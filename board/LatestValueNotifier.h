// Hands the latest of a series of values to a slow consumer without ever holding up the
// producer: Post stores the value and returns; a thread of the notifier delivers the latest one
// whenever the previous delivery has returned (values in between are skipped).
//
// The IQ reader shows its recording's size this way: the delivery waits for the main thread,
// the reader does not.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TLatestValueNotifier {
  public:
    // Deliver runs on the notifier's thread; an exception from it is dropped.
    explicit TLatestValueNotifier(std::function<void(std::uint64_t)> Deliver);
    ~TLatestValueNotifier() { Stop(); }
    TLatestValueNotifier(const TLatestValueNotifier&) = delete;
    TLatestValueNotifier& operator=(const TLatestValueNotifier&) = delete;

    // Any thread; never waits for a delivery.
    void Post(std::uint64_t Value);
    // Ends the notifier after the delivery in progress (a posted value not yet delivered is
    // dropped). Blocks until its thread has ended: call it where a delivery can finish.
    void Stop();

  private:
    void Run();

    std::function<void(std::uint64_t)> deliver_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::uint64_t value_ = 0;
    bool pending_ = false;
    bool stop_ = false;
    std::thread thread_;
};
