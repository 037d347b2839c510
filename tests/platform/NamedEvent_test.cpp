/*
 * Tests NamedEventRegistry, a shared singleton that maps exact, case-sensitive names to shared
 * NamedEvent objects, and the counting behaviour of those events. create makes the event or
 * returns the existing one, while open only finds an event that was already created. close drops
 * the name while handles already held keep working. Each signal adds one to a count, and each
 * successful wait takes one away, so signals sent before anyone waits are not lost. A wait can
 * also end by timeout, or by a stop requested through a std::stop_token.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stop_token>
#include <thread>

#include "platform/NamedEventRegistry.h"

using platform::NamedEvent;
using platform::NamedEventRegistry;

namespace {

class NamedEventTest : public ::testing::Test {
  protected:
    // The registry outlives each test, so both names are closed here; otherwise an event made in
    // one test would be found by open in the next.
    void TearDown() override {
        for (const char* name : {kName, kOther})
            registry.close(name);
    }
    static constexpr const char* kName = "Global\\tarnu3evnt16";
    static constexpr const char* kOther = "Global\\tarnu3evnt0";
    NamedEventRegistry& registry = NamedEventRegistry::instance();
};

TEST_F(NamedEventTest, OpenFailsUntilTheDriverCreatesIt) {
    EXPECT_EQ(registry.open(kName), nullptr);
    auto created = registry.create(kName);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(registry.open(kName), created);
    EXPECT_EQ(registry.create(kName), created);                // a second create gives the same event
    EXPECT_EQ(registry.open("global\\tarnu3evnt16"), nullptr); // names are exact
    EXPECT_EQ(registry.open(kOther), nullptr);
}

TEST_F(NamedEventTest, CountsSignalsSoALateWaiterSeesEveryBlock) {
    auto event = registry.create(kName);
    for (int i = 0; i < 3; ++i)
        event->signal();
    EXPECT_EQ(event->pending(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(event->wait(0), NamedEvent::WaitResult::Signaled);
    EXPECT_EQ(event->pending(), 0u);
    EXPECT_EQ(event->wait(20), NamedEvent::WaitResult::Timeout);
}

TEST_F(NamedEventTest, ClearDropsPendingSignals) {
    auto event = registry.create(kName);
    for (int i = 0; i < 6; ++i)
        event->signal();
    EXPECT_EQ(event->pending(), 6u);
    event->clear();
    EXPECT_EQ(event->pending(), 0u);
    EXPECT_EQ(event->wait(0), NamedEvent::WaitResult::Timeout);
    event->signal();
    EXPECT_EQ(event->wait(0), NamedEvent::WaitResult::Signaled);
}

// A wait returns the block taken by the previous successful wait, so handedBack lags one behind.
// After three signals and three waits it is 2, and the timeout wait makes it 3. clear resets the
// count and forgets the block in hand, so the next Signaled wait hands back nothing and only the
// following wait raises it to 1.
TEST_F(NamedEventTest, AWaitHandsBackTheBlocksTakenBeforeIt) {
    auto event = registry.create(kName);
    for (int i = 0; i < 3; ++i)
        event->signal();
    EXPECT_EQ(event->handedBack(), 0u);
    ASSERT_EQ(event->wait(0), NamedEvent::WaitResult::Signaled);
    EXPECT_EQ(event->handedBack(), 0u) << "block 0 is in the waiter's hand";
    ASSERT_EQ(event->wait(0), NamedEvent::WaitResult::Signaled);
    EXPECT_EQ(event->handedBack(), 1u);
    ASSERT_EQ(event->wait(0), NamedEvent::WaitResult::Signaled);
    ASSERT_EQ(event->wait(0), NamedEvent::WaitResult::Timeout);
    EXPECT_EQ(event->handedBack(), 3u) << "a wait that finds nothing hands back too";
    event->signal();
    ASSERT_EQ(event->wait(0), NamedEvent::WaitResult::Signaled);
    event->clear();
    EXPECT_EQ(event->handedBack(), 0u) << "counted afresh from the clear";
    event->signal();
    ASSERT_EQ(event->wait(0), NamedEvent::WaitResult::Signaled);
    ASSERT_EQ(event->wait(0), NamedEvent::WaitResult::Timeout);
    EXPECT_EQ(event->handedBack(), 1u);
}

TEST_F(NamedEventTest, WaiterOnAnotherThreadWakesOnSignal) {
    auto event = registry.create(kName);
    auto reader = registry.open(kName);
    std::promise<void> waiting;
    auto result = std::async(std::launch::async, [&] {
        waiting.set_value();
        return reader->wait(60000);
    });
    waiting.get_future().wait();
    event->signal();
    EXPECT_EQ(result.get(), NamedEvent::WaitResult::Signaled);
    EXPECT_EQ(event->pending(), 0u);
}

// Four producers send 1000 signals each. The consumer stops at 4000 or at the first ten-second
// timeout, so a lost signal shows up as a short count and not as a hang.
TEST_F(NamedEventTest, SignalsFromManyThreadsAreAllCounted) {
    auto event = registry.create(kName);
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                event->signal();
        });
    int consumed = 0;
    while (consumed < 4000 && event->wait(10000) == NamedEvent::WaitResult::Signaled)
        ++consumed;
    for (auto& p : producers)
        p.join();
    EXPECT_EQ(consumed, 4000);
    EXPECT_EQ(event->pending(), 0u);
}

// A stop requested before the wait wins over pending signals: the wait returns Stopped and
// consumes nothing. A token from a fresh stop_source, never stopped, lets the next wait take one
// block.
TEST_F(NamedEventTest, StopRequestedBeforeTheWaitTakesNoPendingSignal) {
    auto event = registry.create(kName);
    event->signal();
    event->signal();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(event->wait(60000, stop.get_token()), NamedEvent::WaitResult::Stopped);
    EXPECT_EQ(event->pending(), 2u); // both blocks are still there for a reader
    EXPECT_EQ(event->wait(0, std::stop_source().get_token()), NamedEvent::WaitResult::Signaled);
    EXPECT_EQ(event->pending(), 1u);
}

TEST_F(NamedEventTest, StopRequestWakesAWaiterLongBeforeItsTimeOut) {
    auto event = registry.create(kName);
    std::stop_source stop;
    auto result = std::async(std::launch::async, [&] { return event->wait(600000, stop.get_token()); });
    // The stop must find the waiter inside its wait, not before it (where any wait sees it).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Poll waiters() for up to ten seconds so the stop is requested while the other thread is
    // already blocked inside wait.
    while (event->waiters() == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // If the waiter never showed up, a signal ends its wait; otherwise the future's destructor
    // would block for the full ten minutes after the failed assertion.
    if (event->waiters() != 1)
        event->signal(); // lets the waiter end
    ASSERT_EQ(event->waiters(), 1u) << "the waiter never began its wait";
    stop.request_stop();
    // Without the wake the wait would last ten minutes.
    const bool woke = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!woke)
        event->signal(); // lets the waiter end
    ASSERT_TRUE(woke);
    EXPECT_EQ(result.get(), NamedEvent::WaitResult::Stopped);
    EXPECT_EQ(event->pending(), 0u);
    EXPECT_EQ(event->waiters(), 0u);
    // A stop does not disable the event: a signal sent afterwards is kept for the next wait.
    event->signal(); // a block after the stop stays for the next wait
    EXPECT_EQ(event->wait(0), NamedEvent::WaitResult::Signaled);
}

TEST_F(NamedEventTest, ClosedNameCannotBeOpenedButHandlesStayValid) {
    auto event = registry.create(kName);
    auto reader = registry.open(kName);
    EXPECT_TRUE(registry.close(kName));
    EXPECT_FALSE(registry.close(kName));
    EXPECT_EQ(registry.open(kName), nullptr);
    event->signal();
    EXPECT_EQ(reader->wait(0), NamedEvent::WaitResult::Signaled);
    EXPECT_EQ(reader->wait(10), NamedEvent::WaitResult::Timeout);
}

} // namespace
