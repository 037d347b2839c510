#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainThreadInvoker.h"

using namespace std::chrono_literals;
using platform::MainThreadInvoker;

namespace {

TEST(MainThreadInvoker, WorkerBlocksUntilTheMainThreadRunsTheCall) {
    MainThreadInvoker invoker;
    const auto mainId = std::this_thread::get_id();
    std::atomic<bool> returned{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        invoker.invoke([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
    });
    while (invoker.pendingCount() == 0)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(returned.load()); // still waiting for the main thread
    EXPECT_EQ(invoker.servePending(), 1u);
    worker.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(ranOn, mainId);
}

TEST(MainThreadInvoker, CallOnTheMainThreadRunsAtOnce) {
    MainThreadInvoker invoker;
    int n = 0;
    invoker.invoke([&] { ++n; });
    EXPECT_EQ(n, 1);
    EXPECT_EQ(invoker.servePending(), 0u);
}

TEST(MainThreadInvoker, ExceptionReachesTheWorker) {
    MainThreadInvoker invoker;
    std::string caught; // the worker's until it sets done
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            invoker.invoke([] { throw std::runtime_error("window gone"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
        invoker.notify();
    });
    while (!done.load())
        invoker.waitAndServe(50ms);
    worker.join();
    EXPECT_EQ(caught, "window gone");
}

// The shutdown wait: seventeen readers keep calling into the main thread until they are told
// to stop; the main thread serves only their calls until every reader has ended.
TEST(MainThreadInvoker, StoppingReadersThatAreInsideCallsDoesNotDeadlock) {
    MainThreadInvoker invoker;
    std::atomic<bool> stop{false};
    std::atomic<int> ended{0};
    std::vector<int> calls(17, 0); // touched only on the main thread
    std::vector<std::thread> readers;
    for (int r = 0; r < 17; ++r)
        readers.emplace_back([&, r] {
            while (!stop.load())
                invoker.invoke([&, r] { ++calls[r]; });
            ++ended;
            invoker.notify();
        });
    // Serve a while, as the event loop would.
    for (int i = 0; i < 20; ++i)
        invoker.waitAndServe(5ms);
    stop = true;
    while (ended.load() < 17)
        invoker.waitAndServe(1000ms);
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(invoker.pendingCount(), 0u);
    int total = 0;
    for (int c : calls)
        total += c;
    EXPECT_GT(total, 0);
}

TEST(MainThreadInvoker, CallsOfOneWorkerRunInOrder) {
    MainThreadInvoker invoker;
    std::vector<int> order;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            invoker.invoke([&, i] { order.push_back(i); });
        done = true;
        invoker.notify();
    });
    while (!done.load())
        invoker.waitAndServe(1000ms);
    worker.join();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(MainThreadInvoker, NotifyWakesAWaitingMainThread) {
    MainThreadInvoker invoker;
    std::thread other([&] { invoker.notify(); });
    // Without the notification this wait would last an hour.
    EXPECT_EQ(invoker.waitAndServe(std::chrono::hours(1)), 0u);
    other.join();
}

} // namespace
