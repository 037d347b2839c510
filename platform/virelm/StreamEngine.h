// The seventeen streams of the board: their run state (DMA, output enable, IQ capture control),
// ring positions, stream events and producers. A producer thread per stream fills the stream's
// next block (BlockGenerator) while the stream runs, completes it at the pace of the stream's
// byte rate and signals the stream event once per block; in manual mode no thread runs and
// Step produces one block at once.
//
// Threads: the *Locked methods expect the board lock (the mutex given to the constructor) to be
// held by the caller; the others take it themselves. The producers take it only between blocks.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "BlockTable.h"
#include "StreamSettings.h"
#include "StreamStats.h"
#include "platform/NamedEvent.h"

namespace virelm::sim {

class StreamEngine {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr unsigned kStreams = VIRELM_STREAMS;
    static constexpr unsigned kIqStream = 16;
    // Highest rate of one stream on the board's bus, bytes per second.
    static constexpr double kBusBytesPerSecond = 132e6;

    // settings(stream) gives the content settings of a stream; called with the lock held.
    StreamEngine(std::mutex& lock, BlockTable& table, std::function<StreamSettings(unsigned)> settings);
    ~StreamEngine();
    StreamEngine(const StreamEngine&) = delete;
    StreamEngine& operator=(const StreamEngine&) = delete;

    // Creates the stream events "Global\tarnu" + slot + "evnt" + n (device open) / removes them.
    void openEvents(unsigned slot);
    void closeEvents();
    static std::string EventName(unsigned slot, unsigned stream);

    // Producer threads on (false = manual stepping). Blocks while threads end.
    void setThreads(bool on);
    bool threads() const { return !workers_.empty(); }
    // Pace factor: 1 real time, 0 as fast as possible. Blocks in progress are begun again at the
    // new pace: a wait for the old one ends at once.
    void setSpeedLocked(double speed);

    void dmaStartLocked();
    void dmaStopLocked();
    bool dmaRunningLocked() const { return dma_; }
    // Writes of the IQ control word ($160) and of a channel's output control ($170 + ch).
    void iqControlLocked(std::uint32_t word);
    void outputControlLocked(unsigned channel, std::uint32_t word);
    // Any other change of the board's state: wakes the producers to look again.
    void changedLocked() { wake_.notify_all(); }

    // Channel and format of the IQ capture, from the last accepted control word.
    unsigned iqChannelLocked() const { return iqChannel_; }
    unsigned iqFormatLocked() const { return iqFormat_; }
    bool streamEnabledLocked(unsigned stream) const { return streams_[stream].enabled; }

    // Manual stepping: completes the stream's next block now; false when it does not run.
    bool step(unsigned stream);
    StreamStats stats(unsigned stream);
    void resetCounters();

    // Virtual time of the pace (tests of the pace without the wall clock): from useVirtualTime
    // on, the producers' clock reads 0 s and moves only by advanceTimeTo (never back).
    void useVirtualTime();
    void advanceTimeTo(Clock::duration at);
    // Waits at most `limit` of real time until the stream's producer waits for a virtual time
    // ahead of now, and gives that time; false when it did not.
    bool pacedWait(unsigned stream, std::chrono::milliseconds limit, Clock::duration& until);

  private:
    struct Stream {
        bool enabled = false; // output enabled / IQ Master
        bool single = false;  // IQ: one block per control write
        bool armed = false;   // IQ single: a block is requested or filling
        std::uint64_t ring = 0;
        std::uint64_t generation = 0; // changes drop the block in progress
        bool anchored = false;
        Clock::time_point lastDeadline{};
        std::array<Clock::time_point, VIRELM_BLOCKS_PER_STREAM> signalledAt{}; // by ring slot
        std::uint64_t blocks = 0;
        std::uint64_t overruns = 0;
        std::uint64_t nextCheck = 0; // first block whose overwrite of its slot is not yet checked
        std::shared_ptr<platform::NamedEvent> event;
        bool pacing = false; // virtual time: the producer waits until pacedUntil
        Clock::time_point pacedUntil{};
    };
    struct Job {
        StreamSettings settings;
        std::uint64_t number = 0;
        std::uint64_t generation = 0;
        std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        double period = 0;
        Clock::time_point deadline{};
        Clock::time_point refill{}; // paced: the slot's block was signalled three intervals before
    };

    bool runningLocked(unsigned stream) const;
    double periodLocked(unsigned stream, const StreamSettings& s, std::uint32_t size) const;
    unsigned descriptorLocked(unsigned stream) const;
    bool beginLocked(unsigned stream, Job& job);
    // Counts the block that the job's fill overwrites when its reader has not handed it back.
    void refillLocked(unsigned stream, const Job& job);
    bool commitLocked(unsigned stream, const Job& job);
    Clock::time_point nowLocked() const;
    // Waits until `at` unless the job is dropped or the engine quits first; true then.
    bool waitLocked(std::unique_lock<std::mutex>& lk, unsigned stream, const Job& job, Clock::time_point at);
    void abortLocked(Stream& s);
    void run(unsigned stream);

    std::mutex& lock_;
    BlockTable& table_;
    std::function<StreamSettings(unsigned)> settings_;
    std::condition_variable wake_;
    std::condition_variable paced_; // a producer began a wait on the virtual time
    std::array<Stream, kStreams> streams_;
    std::vector<std::string> eventNames_;
    bool dma_ = false;
    double speed_ = 1.0;
    unsigned iqChannel_ = 0;
    unsigned iqFormat_ = 0;
    std::array<std::uint32_t, 16> lastOutputWord_{};
    bool quit_ = false;
    bool virtual_ = false;
    Clock::time_point virtualNow_{};
    std::vector<std::thread> workers_;
};

} // namespace virelm::sim
