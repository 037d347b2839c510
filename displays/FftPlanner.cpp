#include "FftPlanner.h"

#include "platform/AtomicFile.h"
#include "platform/ReadFileAtMost.h"

#include <fftw3.h>

#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr unsigned MaxLog2 = std::bit_width(TFftPlanner::MaxSize) - 1;

// Every call into FFTW's planner. Never destroyed: a planner's state may end on its own thread
// after the program's statics are gone.
std::mutex& PlannerLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::atomic<TFftPlanner*> Installed{nullptr};

// fftwf_complex arrays of N points from FFTW's allocator, given back at the end of the scope.
struct TScratch {
    explicit TScratch(std::uint32_t N) : In(fftwf_alloc_complex(N)), Out(fftwf_alloc_complex(N)) {}
    ~TScratch() {
        fftwf_free(In);
        fftwf_free(Out);
    }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    fftwf_complex* In;
    fftwf_complex* Out;
};

} // namespace

struct TFftPlanner::TShared {
    struct TSlot {
        fftwf_plan Estimate = nullptr;
        std::atomic<fftwf_plan> Measured{nullptr};
        bool Requested = false; // under Mutex
    };

    TOptions Options;
    std::array<TSlot, MaxLog2 + 1> Slots; // by log2 of the size; 0 unused
    bool WisdomRead = false;              // set before any thread
    std::atomic<std::uint32_t> MeasuredPlans{0};
    std::atomic<std::uint32_t> WisdomWrites{0};

    std::mutex Mutex; // the fields below
    std::condition_variable Wake, Idle;
    std::deque<unsigned> Queue; // sizes (log2) waiting for their measured plan
    bool Busy = false;          // the thread took a size and has not finished it
    bool Writing = false;       // the thread writes the wisdom file (Busy is set too)
    bool Stop = false;          // the planner was destroyed
    bool Ended = false;         // the thread has ended (or could not start)
    std::thread Thread;

    // Both plans of every size go under the planner's lock; no transform holds them any more.
    ~TShared() {
        const std::lock_guard lock(PlannerLock());
        for (TSlot& slot : Slots) {
            if (slot.Estimate != nullptr)
                fftwf_destroy_plan(slot.Estimate);
            if (fftwf_plan measured = slot.Measured.load(std::memory_order_acquire))
                fftwf_destroy_plan(measured);
        }
    }

    void Hook(std::uint32_t size, bool measured) const {
        if (Options.OnPlan)
            Options.OnPlan(size, measured);
    }

    void WisdomHook(std::uint32_t size, TFftWisdomStep step) const {
        if (Options.OnWisdom)
            Options.OnWisdom(size, step);
    }

    // The measured plan of 2^log2 points, from wisdom when FFTW has it, else measured (up to a
    // second). True when FFTW measured it: the wisdom has grown.
    bool MakeMeasured(unsigned log2) {
        const std::uint32_t n = 1u << log2;
        const std::lock_guard lock(PlannerLock());
        // Measuring overwrites the arrays: the planner's own, never a transform's.
        const TScratch scratch(n);
        if (scratch.In == nullptr || scratch.Out == nullptr)
            return false;
        Hook(n, true);
        const int size = static_cast<int>(n);
        fftwf_plan plan =
            fftwf_plan_dft_1d(size, scratch.In, scratch.Out, FFTW_FORWARD, FFTW_MEASURE | FFTW_WISDOM_ONLY);
        const bool fresh = plan == nullptr;
        if (fresh)
            plan = fftwf_plan_dft_1d(size, scratch.In, scratch.Out, FFTW_FORWARD, FFTW_MEASURE);
        if (plan == nullptr)
            return false;
        Slots[log2].Measured.store(plan, std::memory_order_release);
        if (fresh)
            ++MeasuredPlans;
        return fresh;
    }

    static std::string ExportWisdom() {
        const std::lock_guard lock(PlannerLock());
        const std::unique_ptr<char, void (*)(void*)> text(fftwf_export_wisdom_to_string(), fftwf_free);
        return text ? std::string(text.get()) : std::string();
    }

    // After a fresh measurement of size points. Either the planner's end finds Writing set and
    // waits for the write, or the write finds the end and is never begun: after its end the
    // program may be leaving, and neither a late write nor a temporary file is left behind.
    void WriteWisdom(std::uint32_t size) {
        WisdomHook(size, TFftWisdomStep::Measured);
        {
            const std::lock_guard lock(Mutex);
            if (Stop)
                return;
            Writing = true;
        }
        struct TWritten {
            TShared& s;
            ~TWritten() {
                const std::lock_guard lock(s.Mutex);
                s.Writing = false;
            }
        } written{*this};
        WisdomHook(size, TFftWisdomStep::Writing);
        const std::string wisdom = ExportWisdom();
        if (!wisdom.empty() && platform::WriteFileAtomically(Options.WisdomPath, wisdom))
            ++WisdomWrites;
    }

    // The planner's thread: one measured plan after another, as asked for, until Stop.
    static void Run(const std::shared_ptr<TShared>& self) noexcept {
        TShared& s = *self;
        try {
            for (;;) {
                unsigned log2 = 0;
                {
                    std::unique_lock lock(s.Mutex);
                    s.Wake.wait(lock, [&] { return s.Stop || !s.Queue.empty(); });
                    if (s.Stop)
                        break;
                    log2 = s.Queue.front();
                    s.Queue.pop_front();
                    s.Busy = true;
                }
                if (s.MakeMeasured(log2) && !s.Options.WisdomPath.empty())
                    s.WriteWisdom(1u << log2);
                {
                    const std::lock_guard lock(s.Mutex);
                    s.Busy = false;
                }
                s.Idle.notify_all();
            }
        } catch (...) {
            // No memory: the transforms keep the plans they have.
        }
        try {
            const std::lock_guard lock(s.Mutex);
            s.Busy = false;
            s.Ended = true;
            s.Queue.clear();
        } catch (...) {
        }
        s.Idle.notify_all();
    }
};

void* TFftPlanner::THandle::Plan(bool* Measured) const noexcept {
    const TShared::TSlot& slot = FShared->Slots[FLog2];
    fftwf_plan measured = slot.Measured.load(std::memory_order_acquire);
    if (Measured != nullptr)
        *Measured = measured != nullptr;
    return measured != nullptr ? measured : slot.Estimate;
}

bool TFftPlanner::THandle::Measured() const noexcept {
    return FShared->Slots[FLog2].Measured.load(std::memory_order_acquire) != nullptr;
}

void TFftPlanner::THandle::RequestMeasured() const noexcept {
    TShared& s = *FShared;
    const std::lock_guard lock(s.Mutex);
    TShared::TSlot& slot = s.Slots[FLog2];
    if (!s.Options.Measure || s.Stop || s.Ended || slot.Requested)
        return;
    try {
        s.Queue.push_back(FLog2);
        if (!s.Thread.joinable())
            s.Thread = std::thread([shared = FShared] { TShared::Run(shared); });
        slot.Requested = true;
        s.Wake.notify_one();
    } catch (...) {
        // No memory or no thread: the estimate plan stays; a later transform asks again.
        if (!s.Thread.joinable())
            s.Queue.clear();
    }
}

TFftPlanner::TFftPlanner(TOptions Options) : FShared(std::make_shared<TShared>()) {
    TShared& s = *FShared;
    s.Options = std::move(Options);
    std::string wisdom;
    const bool haveWisdom =
        !s.Options.WisdomPath.empty() &&
        platform::ReadFileAtMost(s.Options.WisdomPath, MaxWisdomBytes, wisdom) == platform::FileRead::Done;
    const std::lock_guard lock(PlannerLock());
    if (haveWisdom)
        s.WisdomRead = fftwf_import_wisdom_from_string(wisdom.c_str()) != 0;
    // Estimate plans touch no array: one pair of the largest size serves every size.
    const TScratch scratch(MaxSize);
    if (scratch.In == nullptr || scratch.Out == nullptr)
        throw std::bad_alloc();
    for (unsigned log2 = 1; log2 <= MaxLog2; ++log2) {
        const std::uint32_t n = 1u << log2;
        s.Hook(n, false);
        s.Slots[log2].Estimate =
            fftwf_plan_dft_1d(static_cast<int>(n), scratch.In, scratch.Out, FFTW_FORWARD, FFTW_ESTIMATE);
        if (s.Slots[log2].Estimate == nullptr)
            throw std::bad_alloc();
    }
}

TFftPlanner::~TFftPlanner() {
    TFftPlanner* self = this;
    Installed.compare_exchange_strong(self, nullptr);
    TShared& s = *FShared;
    std::thread thread;
    bool measuring = false;
    {
        const std::lock_guard lock(s.Mutex);
        s.Stop = true;
        s.Queue.clear();
        measuring = s.Busy && !s.Writing;
        thread = std::move(s.Thread);
    }
    s.Wake.notify_all();
    s.Idle.notify_all();
    if (!thread.joinable())
        return;
    // A measurement cannot be interrupted: the thread finishes it alone and then ends without
    // writing; it holds the shared state (and with it the plans) until then. A write under way
    // is waited for.
    if (measuring)
        thread.detach();
    else
        thread.join();
}

TFftPlanner::THandle TFftPlanner::Handle(std::uint32_t Size) const {
    if (Size < 2 || Size > MaxSize || (Size & (Size - 1)) != 0)
        throw std::invalid_argument("FFT size " + std::to_string(Size) + " is not a power of two from 2 to " +
                                    std::to_string(MaxSize));
    THandle handle;
    handle.FShared = FShared;
    while ((1u << handle.FLog2) < Size)
        ++handle.FLog2;
    return handle;
}

TFftPlanner& TFftPlanner::Process() {
    if (TFftPlanner* planner = Installed.load(std::memory_order_acquire))
        return *planner;
    static TFftPlanner fallback;
    return fallback;
}

void TFftPlanner::Install(TFftPlanner* Planner) noexcept {
    Installed.store(Planner, std::memory_order_release);
}

bool TFftPlanner::Measures() const noexcept {
    return FShared->Options.Measure;
}

bool TFftPlanner::WisdomRead() const noexcept {
    return FShared->WisdomRead;
}

std::uint32_t TFftPlanner::MeasuredPlans() const noexcept {
    return FShared->MeasuredPlans.load();
}

std::uint32_t TFftPlanner::WisdomWrites() const noexcept {
    return FShared->WisdomWrites.load();
}

bool TFftPlanner::HasMeasured(std::uint32_t Size) const {
    return Handle(Size).Measured();
}

void TFftPlanner::WaitIdle() const {
    TShared& s = *FShared;
    std::unique_lock lock(s.Mutex);
    s.Idle.wait(lock, [&] { return (s.Queue.empty() && !s.Busy) || s.Ended || s.Stop; });
}
