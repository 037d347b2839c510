// The thread part shared by the stream readers TRWThread_IQ and TRWThread_DMD: created
// suspended, started once, asked to end by Terminate, awaited by the main window.
//
// A reader waits on the driver's named event of its stream with a time-out; a stop request
// also ends that wait, and the reader looks at it after every wait. No exception leaves its
// thread body.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <thread>

#include "BlockCounter.h"
#include "ReaderContext.h"

namespace platform {
class NamedEvent;
}

class TReaderThread {
  public:
    virtual ~TReaderThread();
    TReaderThread(const TReaderThread&) = delete;
    TReaderThread& operator=(const TReaderThread&) = delete;

    // Set by Terminate (also at construction when the stream event could not be opened).
    std::atomic<bool> IsTerminated{false};

    // Main thread, once: the suspended reader starts running its main routine.
    void Start();
    // Asks the reader to end: stop request, then the end handling (CloseStream), then
    // IsTerminated. A reader waiting for its stream event wakes at once (without taking a
    // block); one with a block in hand ends after it, one running the analyser ends it.
    // Any thread; blocks at most for the block write in progress.
    void Terminate();
    // True when the main routine has ended, or the reader was never started. Any thread.
    bool Finished() const noexcept { return !started_ || finished_.load(std::memory_order_acquire); }
    // Blocks until the thread has ended and joins it. Only when Finished() or when no call of
    // the reader into the main thread can be pending (it would wait for the caller).
    void WaitFor();

    // Main thread (the invoker's): StopThreads. Terminates every reader not yet told to stop
    // and not ended, then waits until all have ended, serving their pending calls into the
    // main thread meanwhile (and nothing else). Null entries are skipped.
    static void TerminateAndWait(std::span<TReaderThread* const> Readers,
                                 platform::MainThreadInvoker& Invoker);

  protected:
    // EventName: the driver's stream event; opened for waiting, never created. When it cannot
    // be opened the reader is terminated at once (its main routine will end at once).
    TReaderThread(const TReaderContext& Context, std::string EventName);

    // The reader's main routine, on its thread.
    virtual void BlockLoop() = 0;
    // The end handling: releases the recording file. Runs once, from Terminate or when the
    // thread ends, on either thread.
    virtual void CloseStream() = 0;

    bool Terminated() const noexcept { return stop_.stop_requested(); }
    std::stop_token StopToken() const noexcept { return stop_.get_token(); }
    // Reader thread: waits at most TimeoutMs (or the context's WaitMs) for the next block;
    // true when one was signalled. A stop request ends the wait at once with false and leaves
    // the block count untouched.
    bool WaitBlock(std::uint32_t TimeoutMs);
    // Reader thread: ring position of the next block of stream Stream (0..16) by Counter, which
    // advances. False when the board has no block table.
    bool TakeBlock(TBlockCounter& Counter, std::uint32_t Stream, std::uint32_t& Index, const void*& Data,
                   std::uint32_t& Length);
    // Reader thread: sleeps, ended early by Terminate; false when terminated.
    bool SleepFor(std::chrono::milliseconds Duration);
    // The calling reader's scheduling: its raised priority (set when it starts, where the system
    // allows it) or an ordinary one, which programs it starts inherit.
    static void RaisedPriority(bool On) noexcept;
    // Runs Fn on the main thread and waits for it.
    void InMainThread(const std::function<void()>& Fn) const;
    // The services of the context, or the platform's current ones.
    platform::MainThreadInvoker& Invoker() const;
    platform::MessageService& Messages() const;
    platform::ProcessLauncher& Launcher() const;

    const TReaderContext Ctx;
    const std::string EventName;

  private:
    void Execute() noexcept;
    void EndHandling() noexcept;

    std::shared_ptr<platform::NamedEvent> event_;
    std::stop_source stop_;
    std::thread thread_;
    bool started_ = false;
    std::atomic<bool> finished_{false};
    std::atomic<bool> endHandled_{false};
    std::atomic<bool> endByTerminate_{false};
    std::mutex sleepMutex_;
    std::condition_variable_any sleepWake_;
};
