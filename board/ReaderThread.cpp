#include "ReaderThread.h"

#include <atomic>
#include <pthread.h>
#include <sched.h>

#include "VirelHWClass.h"
#include "platform/NamedEventRegistry.h"
#include "platform/Services.h"

namespace {

// Real-time priority of the readers above the lowest one (the system's interrupt threads run
// higher).
constexpr int ReaderPriority = 9;

} // namespace

TReaderThread::TReaderThread(const TReaderContext& Context, std::string Name)
    : Ctx(Context), EventName(std::move(Name)) {
    event_ = platform::NamedEventRegistry::instance().open(EventName);
    if (!event_) {
        // Nothing is open yet, so the end handling has nothing to do.
        stop_.request_stop();
        IsTerminated = true;
    }
}

TReaderThread::~TReaderThread() {
    if (thread_.joinable()) {
        stop_.request_stop();
        thread_.join();
    }
}

void TReaderThread::Start() {
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] { Execute(); });
}

void TReaderThread::Terminate() {
    // The stream is closed here, before the call returns; a reader woken by the stop leaves it to us.
    endByTerminate_.store(true, std::memory_order_release);
    stop_.request_stop(); // also ends a wait, a SleepFor and an analyser run at once
    EndHandling();
    IsTerminated = true;
}

void TReaderThread::WaitFor() {
    if (thread_.joinable())
        thread_.join();
}

void TReaderThread::TerminateAndWait(std::span<TReaderThread* const> Readers,
                                     platform::MainThreadInvoker& Invoker) {
    for (TReaderThread* reader : Readers)
        if (reader && !reader->IsTerminated && !reader->Finished())
            reader->Terminate();
    auto allEnded = [&] {
        for (TReaderThread* reader : Readers)
            if (reader && !reader->Finished())
                return false;
        return true;
    };
    while (!allEnded())
        Invoker.waitAndServe(std::chrono::milliseconds(100));
    for (TReaderThread* reader : Readers)
        if (reader)
            reader->WaitFor();
}

bool TReaderThread::WaitBlock(std::uint32_t TimeoutMs) {
    const std::uint32_t ms = Ctx.WaitMs != 0 ? Ctx.WaitMs : TimeoutMs;
    return event_ && event_->wait(ms, stop_.get_token()) == platform::NamedEvent::WaitResult::Signaled;
}

bool TReaderThread::TakeBlock(TBlockCounter& Counter, std::uint32_t Stream, std::uint32_t& Index,
                              const void*& Data, std::uint32_t& Length) {
    const std::uint32_t count = Counter.Take();
    Index = Stream * VIRELM_BLOCKS_PER_STREAM + count % VIRELM_BLOCKS_PER_STREAM;
    BlockDescriptor* block = Ctx.Board ? Ctx.Board->Block(static_cast<int>(Index)) : nullptr;
    if (!block)
        return false;
    // The main thread rewrites the sizes only while DMA is stopped.
    Data = std::atomic_ref<void*>(block->Data).load(std::memory_order_acquire);
    Length = std::atomic_ref<std::uint32_t>(block->Size).load(std::memory_order_acquire);
    return Data != nullptr;
}

bool TReaderThread::SleepFor(std::chrono::milliseconds Duration) {
    std::unique_lock lock(sleepMutex_);
    const std::stop_token token = stop_.get_token();
    sleepWake_.wait_for(lock, token, Duration, [] { return false; });
    return !token.stop_requested();
}

void TReaderThread::RaisedPriority(bool On) noexcept {
    // The readers run above every ordinary thread where the system allows it, as the highest
    // priority below time-critical did; otherwise at normal priority.
    sched_param param{};
    if (On)
        param.sched_priority = sched_get_priority_min(SCHED_RR) + ReaderPriority;
    pthread_setschedparam(pthread_self(), On ? SCHED_RR : SCHED_OTHER, &param);
}

void TReaderThread::InMainThread(const std::function<void()>& Fn) const {
    Invoker().invoke(Fn);
}

platform::MainThreadInvoker& TReaderThread::Invoker() const {
    return Ctx.Invoker ? *Ctx.Invoker : platform::Invoker();
}

platform::MessageService& TReaderThread::Messages() const {
    return Ctx.Messages ? *Ctx.Messages : platform::Messages();
}

platform::ProcessLauncher& TReaderThread::Launcher() const {
    return Ctx.Launcher ? *Ctx.Launcher : platform::Launcher();
}

void TReaderThread::Execute() noexcept {
    RaisedPriority(true);
    try {
        if (!Terminated())
            BlockLoop();
    } catch (...) {
        // A reader ends quietly; its recording file is closed below.
    }
    if (!endByTerminate_.load(std::memory_order_acquire))
        EndHandling();
    finished_.store(true, std::memory_order_release);
    Invoker().notify();
}

void TReaderThread::EndHandling() noexcept {
    if (endHandled_.exchange(true))
        return;
    try {
        CloseStream();
    } catch (...) {
    }
}
