/*
 * Drives the board's stream producers under the board lock. A worker takes a block in beginLocked,
 * which snapshots the settings, picks the ring slot and sets the deadline. It may then wait for
 * the slot's refill time, counts an overrun in refillLocked and fills the block through
 * BlockGenerator without the lock. After waiting for the deadline it commits in commitLocked,
 * which advances the ring and signals the stream event. A register write bumps the stream's
 * generation through abortLocked, so a block being filled or waited on is discarded and begun
 * again.
 */
#include "StreamEngine.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "BlockGenerator.h"
#include "platform/NamedEventRegistry.h"

namespace virelm::sim {

StreamEngine::StreamEngine(std::mutex& lock, BlockTable& table,
                           std::function<StreamSettings(unsigned)> settings)
    : lock_(lock), table_(table), settings_(std::move(settings)) {}

StreamEngine::~StreamEngine() {
    // Workers are joined before the events are closed and before the members they use go away.
    setThreads(false);
    closeEvents();
}

std::string StreamEngine::EventName(unsigned slot, unsigned stream) {
    return "Global\\tarnu" + std::to_string(slot) + "evnt" + std::to_string(stream);
}

void StreamEngine::openEvents(unsigned slot) {
    std::lock_guard guard(lock_);
    auto& registry = platform::NamedEventRegistry::instance();
    for (unsigned st = 0; st < kStreams; ++st) {
        std::string name = EventName(slot, st);
        streams_[st].event = registry.create(name);
        eventNames_.push_back(name);
    }
}

void StreamEngine::closeEvents() {
    // Closes every name registered by openEvents; later commits then skip the signal, as the event
    // pointer is empty.
    std::lock_guard guard(lock_);
    auto& registry = platform::NamedEventRegistry::instance();
    for (const std::string& name : eventNames_)
        registry.close(name);
    eventNames_.clear();
    for (Stream& s : streams_)
        s.event.reset();
}

void StreamEngine::setThreads(bool on) {
    if (on) {
        // Already running: a second call starts no second set of workers.
        if (!workers_.empty())
            return;
        {
            std::lock_guard guard(lock_);
            quit_ = false;
        }
        for (unsigned st = 0; st < kStreams; ++st)
            workers_.emplace_back(&StreamEngine::run, this, st);
        return;
    }
    if (workers_.empty())
        return;
    {
        std::lock_guard guard(lock_);
        // Set under the lock and broadcast, so each worker leaves its wait, sees quit_ and returns
        // before the join.
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();
    std::lock_guard guard(lock_);
    // Reset after all workers have ended, so step() and later runs do not see a stale quit.
    quit_ = false;
}

void StreamEngine::setSpeedLocked(double speed) {
    // Negative speeds become 0, which means no pacing, and so do NaN speeds, since NaN > 0 is
    // false.
    speed_ = speed > 0 ? speed : 0;
    for (Stream& s : streams_)
        abortLocked(s);
    wake_.notify_all();
}

void StreamEngine::abortLocked(Stream& s) {
    // commitLocked and waitLocked compare the job's generation with this one, so the job in flight
    // is discarded. Clearing anchored restarts the deadline chain from now.
    ++s.generation;
    s.anchored = false;
    s.pacing = false; // the wait of the dropped block ends
}

void StreamEngine::dmaStartLocked() {
    dma_ = true;
    for (Stream& s : streams_) {
        abortLocked(s);
        // The ring restarts at block 0 and slot 0, and so do the overrun checks; signals left from
        // before the start are cleared.
        s.ring = 0;
        s.nextCheck = 0;
        if (s.event)
            s.event->clear();
    }
    wake_.notify_all();
}

void StreamEngine::dmaStopLocked() {
    dma_ = false;
    for (Stream& s : streams_) {
        abortLocked(s);
        // A single IQ capture needs a new start write after DMA stops.
        s.armed = false;
        if (s.event)
            s.event->clear();
    }
    wake_.notify_all();
}

void StreamEngine::iqControlLocked(std::uint32_t word) {
    // Master is bit 4, start/stop bit 5, channel bits 16..19 and format bits 29..30. For example,
    // 0x20010030 gives master, start, channel 1 and format 1.
    const bool master = (word >> 4) & 1;
    const bool startStop = (word >> 5) & 1;
    const unsigned channel = (word >> 16) & 15;
    const unsigned format = (word >> 29) & 3;
    Stream& s = streams_[kIqStream];
    const bool changed = channel != iqChannel_ || format != iqFormat_;

    if (!master) {
        if (s.enabled)
            abortLocked(s);
        s.enabled = s.single = s.armed = false;
    } else if (startStop) {
        // A write while the armed block fills is ignored, unless it changes channel or format:
        // then the block of the old capture is dropped and the new one armed.
        if (s.enabled && s.single && s.armed && !changed)
            return;
        if (s.enabled && !s.single && !changed) {
            // The continuous block in progress becomes the one capture.
            s.single = true;
            s.armed = true;
        } else {
            abortLocked(s);
            s.enabled = s.single = s.armed = true;
        }
    } else {
        // In continuous mode, a stream that was off or had finished a single capture restarts its
        // pace from now. A channel or format change drops the block, as its content no longer
        // matches.
        const bool wasIdle = !s.enabled || (s.single && !s.armed);
        if (!s.enabled || changed)
            abortLocked(s);
        else if (wasIdle)
            s.anchored = false;
        s.enabled = true;
        s.single = s.armed = false;
    }
    // Kept from every write, a master-off one included, so the next write's `changed` compares
    // against the last write.
    iqChannel_ = channel;
    iqFormat_ = format;
    wake_.notify_all();
}

void StreamEngine::outputControlLocked(unsigned channel, std::uint32_t word) {
    Stream& s = streams_[channel];
    const bool enable = (word >> 4) & 1;
    // A running output drops its block when it is disabled or when any bit of the word changes;
    // rewriting the same word keeps it. Enabling restarts the pace from now.
    if (s.enabled && (!enable || word != lastOutputWord_[channel]))
        abortLocked(s);
    else if (!s.enabled && enable)
        s.anchored = false;
    s.enabled = enable;
    lastOutputWord_[channel] = word;
    wake_.notify_all();
}

bool StreamEngine::runningLocked(unsigned stream) const {
    const Stream& s = streams_[stream];
    // A single IQ capture runs only while armed; every other stream runs whenever DMA is on and
    // the stream is enabled.
    return dma_ && s.enabled && (stream != kIqStream || !s.single || s.armed);
}

unsigned StreamEngine::descriptorLocked(unsigned stream) const {
    // Descriptor = stream × blocks per stream + ring slot. With 4 blocks per stream, stream 2 at
    // ring 9 uses 8 + 1 = 9.
    return stream * VIRELM_BLOCKS_PER_STREAM +
           static_cast<unsigned>(streams_[stream].ring % VIRELM_BLOCKS_PER_STREAM);
}

double StreamEngine::periodLocked(unsigned, const StreamSettings& s, std::uint32_t size) const {
    // With 64 KiB at the 132e6 B/s cap and speed 1, a block takes about 0.5 ms. A zero or NaN
    // rate, or speed 0, gives 0, which means no wait.
    double rate = std::min(StreamByteRate(s), kBusBytesPerSecond);
    if (!(rate > 0) || speed_ <= 0)
        return 0;
    return size / rate / speed_;
}

bool StreamEngine::beginLocked(unsigned stream, Job& job) {
    if (!runningLocked(stream))
        return false;
    Stream& s = streams_[stream];
    job.settings = settings_(stream);
    // The settings are snapshotted for each block; an Idle or rateless stream produces nothing,
    // and its worker sleeps.
    if (job.settings.kind == StreamKind::Idle || !(StreamByteRate(job.settings) > 0))
        return false;
    const unsigned d = descriptorLocked(stream);
    // A descriptor loaded with no size has nothing to fill.
    job.size = table_.loadedSize(d);
    if (job.size == 0)
        return false;
    job.data = table_.data(d);
    job.number = s.ring;
    job.generation = s.generation;
    job.period = periodLocked(stream, job.settings, job.size);
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(job.period));
    const auto now = nowLocked();
    // Re-anchors when the stream is new or more than two periods late, so a stall leaves no
    // backlog of immediate deadlines. For example, with a 1 ms period, a last deadline of 10 ms
    // and now 13 ms, 12 < 13 anchors at 13, giving a deadline of 14.
    if (!s.anchored || s.lastDeadline + 2 * period < now) {
        s.lastDeadline = now;
        s.anchored = true;
    }
    job.deadline = s.lastDeadline + period;
    // In the first round of the ring the slot holds no earlier block, so there is no refill limit.
    if (job.number >= VIRELM_BLOCKS_PER_STREAM)
        job.refill =
            s.signalledAt[job.number % VIRELM_BLOCKS_PER_STREAM] + (VIRELM_BLOCKS_PER_STREAM - 1) * period;
    return true;
}

void StreamEngine::refillLocked(unsigned stream, const Job& job) {
    Stream& s = streams_[stream];
    // The fill overwrites the slot's block four earlier: lost unless its reader has handed it
    // back (waited again after taking it). Counted once per block, also when the block in
    // progress is dropped and begun again.
    if (job.number < VIRELM_BLOCKS_PER_STREAM || job.number < s.nextCheck || !s.event)
        return;
    s.nextCheck = job.number + 1;
    if (s.event->handedBack() <= job.number - VIRELM_BLOCKS_PER_STREAM)
        ++s.overruns;
}

bool StreamEngine::commitLocked(unsigned stream, const Job& job) {
    Stream& s = streams_[stream];
    // A job from an older generation, or one whose stream stopped meanwhile, is discarded: the
    // ring does not advance and the event is not signalled.
    if (job.generation != s.generation || !runningLocked(stream))
        return false;
    // The next deadline chains from this one rather than from now, so a slightly late block keeps
    // the average rate.
    s.lastDeadline = job.deadline;
    s.signalledAt[job.number % VIRELM_BLOCKS_PER_STREAM] = nowLocked();
    ++s.ring;
    ++s.blocks;
    // One block completes a single capture; the stream stops running until the next start write.
    if (stream == kIqStream && s.single)
        s.armed = false;
    if (s.event)
        s.event->signal();
    return true;
}

void StreamEngine::run(unsigned stream) {
    std::unique_lock lk(lock_);
    while (!quit_) {
        try {
            Job job;
            if (!beginLocked(stream, job)) {
                // Sleeps until a control write, DMA change, speed change, changedLocked or quit
                // wakes it.
                wake_.wait(lk);
                continue;
            }
            // A slot is refilled no sooner than three block intervals after its block was
            // signalled, as the DMA at the stream's rate refills it: a producer that was held up
            // shifts the ring rather than cut its reader's time short.
            if (job.period > 0 && job.number >= VIRELM_BLOCKS_PER_STREAM &&
                waitLocked(lk, stream, job, job.refill))
                continue;
            refillLocked(stream, job);
            // Filled without the lock so writes and other producers go on; a change during the
            // fill bumps the generation, and commit then rejects the job.
            lk.unlock();
            BlockGenerator::Fill(job.settings, job.number, job.data, job.size);
            lk.lock();
            if (job.period > 0 && waitLocked(lk, stream, job, job.deadline))
                continue;
            // Needed when the period is 0, since no wait then checked quit_.
            if (quit_)
                break;
            commitLocked(stream, job);
        } catch (const std::exception& e) {
            // A throw from the unlocked fill leaves the lock released; it is taken back, and the
            // 100 ms back-off keeps a failing fill from spinning.
            if (!lk.owns_lock())
                lk.lock();
            std::fprintf(stderr, "virelm: stream %u: %s\n", stream, e.what());
            wake_.wait_for(lk, std::chrono::milliseconds(100));
        } catch (...) {
            if (!lk.owns_lock())
                lk.lock();
            wake_.wait_for(lk, std::chrono::milliseconds(100));
        }
    }
}

StreamEngine::Clock::time_point StreamEngine::nowLocked() const {
    // Once useVirtualTime has been called, every deadline and stamp uses virtualNow_.
    return virtual_ ? virtualNow_ : Clock::now();
}

bool StreamEngine::waitLocked(std::unique_lock<std::mutex>& lk, unsigned stream, const Job& job,
                              Clock::time_point at) {
    Stream& s = streams_[stream];
    const auto dropped = [&] { return quit_ || s.generation != job.generation; };
    if (!virtual_)
        return wake_.wait_until(lk, at, dropped);
    // The target is published only when it lies ahead, so pacedWait reports only real waits.
    if (at > virtualNow_) {
        s.pacing = true;
        s.pacedUntil = at;
        paced_.notify_all();
    }
    // Ends when advanceTimeTo reaches `at` or the job is dropped.
    wake_.wait(lk, [&] { return dropped() || virtualNow_ >= at; });
    s.pacing = false;
    return dropped();
}

void StreamEngine::useVirtualTime() {
    std::lock_guard guard(lock_);
    virtual_ = true;
    virtualNow_ = Clock::time_point{};
    for (Stream& s : streams_) {
        abortLocked(s);
        // Stamps from the steady clock would lie far beyond virtual zero and hold refills back;
        // they are zeroed.
        s.signalledAt.fill(Clock::time_point{});
    }
    wake_.notify_all();
}

void StreamEngine::advanceTimeTo(Clock::duration at) {
    std::lock_guard guard(lock_);
    // max keeps virtual time from moving back.
    virtualNow_ = std::max(virtualNow_, Clock::time_point{} + at);
    wake_.notify_all();
}

bool StreamEngine::pacedWait(unsigned stream, std::chrono::milliseconds limit, Clock::duration& until) {
    if (stream >= kStreams)
        return false;
    std::unique_lock lk(lock_);
    const Stream& s = streams_[stream];
    // Returns only once the producer waits for a time beyond now; until is given as an offset from
    // zero.
    if (!paced_.wait_for(lk, limit, [&] { return virtual_ && s.pacing && s.pacedUntil > virtualNow_; }))
        return false;
    until = s.pacedUntil - Clock::time_point{};
    return true;
}

// There are no pace waits: the block is filled and committed at once. Commit still fails if a
// change comes during the fill.
bool StreamEngine::step(unsigned stream) {
    if (stream >= kStreams)
        return false;
    std::unique_lock lk(lock_);
    Job job;
    if (!beginLocked(stream, job))
        return false;
    refillLocked(stream, job);
    lk.unlock();
    BlockGenerator::Fill(job.settings, job.number, job.data, job.size);
    lk.lock();
    return commitLocked(stream, job);
}

StreamStats StreamEngine::stats(unsigned stream) {
    StreamStats r;
    if (stream >= kStreams)
        return r;
    std::lock_guard guard(lock_);
    const Stream& s = streams_[stream];
    r.blocks = s.blocks;
    r.overruns = s.overruns;
    r.ring = s.ring;
    r.pending = s.event ? s.event->pending() : 0;
    r.running = runningLocked(stream);
    StreamSettings settings = settings_(stream);
    // The period uses the current settings and the size loaded in the current ring slot.
    r.periodSeconds = periodLocked(stream, settings, table_.loadedSize(descriptorLocked(stream)));
    return r;
}

void StreamEngine::resetCounters() {
    std::lock_guard guard(lock_);
    // The ring is left alone; only dmaStartLocked resets it.
    for (Stream& s : streams_)
        s.blocks = s.overruns = 0;
}

} // namespace virelm::sim
