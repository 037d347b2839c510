// Watches a planner's plans through its hooks: the thread, size and kind of each plan, and, on
// request, holds the planner's thread until the test opens it again: in a measured plan's hook
// (the planner's lock held, as during a long measurement) or at a step of its wisdom write.
#pragma once

#include "FftPlanner.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testsupport {

class TFftPlanWatch {
  public:
    struct TPlan {
        std::thread::id Thread;
        std::uint32_t Size;
        bool Measured;
    };
    // A held plan waits at most this long; then it goes on and TimedOut() tells.
    static constexpr std::chrono::seconds HoldLimit{60};

    ~TFftPlanWatch() { FGone.set_value(); }

    // The planner's hook; it keeps the watch alive as long as the planner's state lives.
    static TFftPlanHook Hook(const std::shared_ptr<TFftPlanWatch>& Watch) {
        return [Watch](std::uint32_t Size, bool Measured) { Watch->OnPlan(Size, Measured); };
    }
    static TFftWisdomHook WisdomHook(const std::shared_ptr<TFftPlanWatch>& Watch) {
        return [Watch](std::uint32_t, TFftWisdomStep Step) { Watch->OnWisdom(Step); };
    }
    // Ready when the watch is gone: the planner's state, its thread included, has ended.
    std::future<void> Gone() { return FGone.get_future(); }

    // Holds measured plans (At empty) or the wisdom write at step At.
    void Hold(std::optional<TFftWisdomStep> At = std::nullopt) {
        const std::lock_guard lock(FMutex);
        FHold = true;
        FHoldAt = At;
    }
    void Open() {
        {
            const std::lock_guard lock(FMutex);
            FHold = false;
        }
        FChanged.notify_all();
    }
    // The planner's thread waits in a hook (false after Limit).
    bool WaitHeld(std::chrono::seconds Limit = HoldLimit) {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, Limit, [&] { return FHeld; });
    }
    bool TimedOut() const {
        const std::lock_guard lock(FMutex);
        return FTimedOut;
    }
    std::vector<TPlan> Plans() const {
        const std::lock_guard lock(FMutex);
        return FPlans;
    }
    void Clear() {
        const std::lock_guard lock(FMutex);
        FPlans.clear();
    }

  private:
    void OnPlan(std::uint32_t Size, bool Measured) {
        std::unique_lock lock(FMutex);
        FPlans.push_back({std::this_thread::get_id(), Size, Measured});
        if (Measured && !FHoldAt)
            Wait(lock);
    }
    void OnWisdom(TFftWisdomStep Step) {
        std::unique_lock lock(FMutex);
        if (FHoldAt == Step)
            Wait(lock);
    }
    void Wait(std::unique_lock<std::mutex>& lock) {
        if (!FHold)
            return;
        FHeld = true;
        FChanged.notify_all();
        if (!FChanged.wait_for(lock, HoldLimit, [&] { return !FHold; }))
            FTimedOut = true;
        FHeld = false;
    }

    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<TPlan> FPlans;
    bool FHold = false, FHeld = false, FTimedOut = false;
    std::optional<TFftWisdomStep> FHoldAt;
    std::promise<void> FGone;
};

} // namespace testsupport
