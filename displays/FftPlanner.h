// FFTW plans of the forward complex single-precision transform (out of place, SIMD-aligned
// arrays), shared by every transform of one size: per size a plan by estimate, made when the
// planner is made, and a plan by measurement, made on the planner's own thread when a transform
// of that size first runs, and used from the next transform on. FFTW wisdom comes from a file
// and goes back to it whenever a plan was newly measured.
//
// FFTW's planner is not thread-safe (fftwf_execute is): every call into it in the program (plans,
// their destruction, wisdom) is made here, under one process-wide lock. After start-up only the
// planner's thread and the planner's destruction take that lock; a transform never takes it, so
// it never waits for a measurement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Size: 2..65536; Measured: a plan by measurement (else by estimate).
using TFftPlanHook = std::function<void(std::uint32_t Size, bool Measured)>;

// The planner's thread after FFTW measured a plan of Size points, when there is a wisdom file:
// Measured, the plan is made and the planner's end not yet looked at (an end now leaves the
// wisdom unwritten); Writing, the wisdom is written next (an end now waits for the write).
enum class TFftWisdomStep { Measured, Writing };
using TFftWisdomHook = std::function<void(std::uint32_t Size, TFftWisdomStep Step)>;

struct TFftPlannerOptions {
    std::string WisdomPath; // wisdom file; empty: none
    bool Measure = false;   // make measured plans on the planner's thread
    // Called on the thread that plans, under the planner's lock, just before FFTW plans. It must
    // not call the planner, and must have returned before the planner is destroyed.
    TFftPlanHook OnPlan;
    // Called on the planner's thread, without the planner's locks, at each step above. It must
    // not call the planner.
    TFftWisdomHook OnWisdom = {};
};

class TFftPlanner {
  public:
    static constexpr std::uint32_t MaxSize = 65536;
    // The wisdom file of the program, in its folder.
    static constexpr const char* WisdomFileName = "fftwf.wisdom";
    // A wisdom file longer than this is no file of ours (all sizes take about 20 KB).
    static constexpr std::size_t MaxWisdomBytes = 1 << 20;

    using TOptions = TFftPlannerOptions;

    // Reads the wisdom file (a missing, damaged or foreign file is ignored: FFTW takes a file
    // whole or not at all) and makes the estimate plans of every size 2..MaxSize (a few ms).
    // Start-up, on the thread that runs the transforms. std::bad_alloc without memory.
    explicit TFftPlanner(TOptions Options);
    TFftPlanner() : TFftPlanner(TOptions{}) {}
    // Stops the planner's thread. An idle thread is joined, and so is one that writes the wisdom
    // file (milliseconds); one in the middle of a measurement (up to a second) is left to finish
    // it by itself and end, without waiting for it and without writing wisdom. The plans stay
    // valid while a transform holds them.
    ~TFftPlanner();
    TFftPlanner(const TFftPlanner&) = delete;
    TFftPlanner& operator=(const TFftPlanner&) = delete;

    struct TShared;
    // The plans of one size as a transform holds them (they live as long as it).
    class THandle {
      public:
        // The measured plan once it is ready, else the estimate plan (an fftwf_plan); Measured
        // (optional) tells which. Any thread; never waits.
        void* Plan(bool* Measured = nullptr) const noexcept;
        bool Measured() const noexcept;
        // Asks the planner's thread for the measured plan: once per size, nothing when the
        // planner does not measure or has ended. Never waits for the planning.
        void RequestMeasured() const noexcept;

      private:
        friend class TFftPlanner;
        std::shared_ptr<TShared> FShared;
        unsigned FLog2 = 0;
    };
    // Size: a power of two from 2 to MaxSize (std::invalid_argument otherwise). Any thread.
    THandle Handle(std::uint32_t Size) const;

    // The planner of the program's transforms: the one installed, else one made at first use
    // that plans by estimate only and has no wisdom file.
    static TFftPlanner& Process();
    // Installs Planner for Process() (nullptr: none); a planner's destruction uninstalls it.
    // Main thread, before the transforms that are to use it are made.
    static void Install(TFftPlanner* Planner) noexcept;

    // Observers (any thread).
    bool Measures() const noexcept;
    // The wisdom file was read and taken.
    bool WisdomRead() const noexcept;
    // Plans FFTW measured (a measured plan taken from wisdom does not count).
    std::uint32_t MeasuredPlans() const noexcept;
    // Times the wisdom file was written.
    std::uint32_t WisdomWrites() const noexcept;
    bool HasMeasured(std::uint32_t Size) const;
    // Blocks until every measured plan asked for so far is made (or the thread has ended).
    void WaitIdle() const;

  private:
    std::shared_ptr<TShared> FShared;
};
