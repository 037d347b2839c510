/*
 * Drives the simulated board and the real reader threads through timed recordings, and checks the
 * files against regenerated streams. The constructor configures each channel from a plan, sizes
 * the buffers, starts one IQ reader and one reader per demodulator channel, then arms once to sum
 * the nominal rate and disarms. Each trial arms the streams, resets reader and board counters,
 * starts DMA and serves the readers' calls on this thread until a volume, a deadline or a write
 * error is reached. It then stops DMA, drains pending blocks, closes and syncs the files, verifies
 * them in parallel and deletes them. The destructor stops every reader before it releases the
 * board.
 */
#include "RecordingRig.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/ExePath.h"
#include "platform/Services.h"
#include "platform/virelm/SimBoardControl.h"

using virelm::sim::SimBoardControl;

namespace {

// Stream index of the IQ stream; FileOf, Record and Verify treat it apart from the channel
// streams.
constexpr unsigned IQStreamNo = 16;
// Cap on each stream's byte rate when the nominal rate is summed: a faster stream counts only this
// much.
constexpr double BusBytesPerSecond = 132e6;

// Returns the first number of /proc/loadavg, or 0 when the file can't be opened or read.
double LoadAverage() {
    double load = 0;
    std::ifstream in("/proc/loadavg");
    in >> load;
    return load;
}

} // namespace

// The windows: only the IQ size cell is counted, every other call is ignored.
class TRecordingRig::TSinks : public TReaderSinks {
  public:
    // Record multiplies this count by the IQ block size to estimate the IQ bytes recorded so far.
    std::atomic<std::uint64_t> IQBlocks{0};
    // Set by any reader's write error; Record stops waiting and fails the trial.
    std::atomic<bool> RecordError{false};
    uint32_t VisibleDisplays() const override { return 0; }
    void DrawBlockVectDiag(const void*, uint32_t) override {}
    void PanoramaBlock(const void*, uint32_t) override {}
    void PanoramaBlockFine(const void*, uint32_t, float) override {}
    void SpectrBlock(const void*, uint32_t, float) override {}
    void HistogramBlock(const void*, uint32_t) override {}
    void ShowRecSizeIQ(uint8_t, const std::string&) override { ++IQBlocks; }
    void ShowSearchInfo(const std::string&) override {}
    void ShowSearchReport(const std::string&) override {}
    void ShowRecordError(const std::string&) override { RecordError = true; }
};

TRecordingPlan TRecordingRig::UniformPlan() {
    TRecordingPlan plan;
    plan.fill(TChannelPlan{0, 6, 1400});
    return plan;
}

// Each triple is SizeCode, Format, ClockKHz, in TChannelPlan's field order.
TRecordingPlan TRecordingRig::MixedPlan() {
    // clang-format off
    return {{{3, 3, 2000}, {3, 3, 2000}, {2, 3, 500}, {2, 4, 2000},
             {1, 3, 500},  {1, 4, 1000}, {0, 3, 250}, {0, 4, 500},
             {2, 3, 250},  {2, 4, 250},  {1, 3, 250}, {1, 4, 2000},
             {0, 3, 1000}, {0, 4, 250},  {0, 3, 500}, {0, 4, 1000}}};
    // clang-format on
}

TRecordingRig::TRecordingRig(const std::string& Folder, const TRecordingPlan& Plan, bool WithIQ)
    : folder_(Folder), sinks_(std::make_unique<TSinks>()), withIQ_(WithIQ) {
    // The board reports its missing filter tables; nobody reads them here. The pack tables come
    // from the build's program folder.
    oldMessages_ = platform::SetMessageService(&boxes_);
    platform::SetExePath(VIRELM_PROGRAM_DIR);
    // The simulator is reset before device 0 opens, and reset again in the destructor after the
    // board is released.
    SimBoardControl::Reset();
    if (CreateDeviceInstance(&dev_) != 0)
        throw std::runtime_error("the simulated board did not open: " + std::string(GetErrorMessage()));
    board_ = std::make_unique<TVirelHWClass>(dev_);
    board_->SlotNum = GetDeviceSlotID(&dev_);
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        board_->MCClockFreq[ch] = Plan[ch].ClockKHz;
        board_->MCModKind[ch] = 1;
        board_->SetClockFreq_M(ch);
        board_->SetKindOFModulation_M(ch);
        board_->RecFormat[ch] = Plan[ch].Format;
        board_->DMDBufSize[ch] = Plan[ch].SizeCode;
    }
    board_->GetBuffers();
    board_->IQBufSize = 0;
    board_->SetBuffersSize();
    // Stream s's block size is read from its first block, index s * VIRELM_BLOCKS_PER_STREAM.
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
        blockBytes_[s] = board_->Block(static_cast<int>(s * VIRELM_BLOCKS_PER_STREAM))->Size;

    // All seventeen readers share the board, sinks, invoker and message recorder through this
    // context.
    const TReaderContext ctx{board_.get(), sinks_.get(), &invoker_, &boxes_, nullptr};
    // The IQ reader is built for stream 16, the index IQStreamNo names.
    iq_ = std::make_unique<TRWThread_IQ>(16, ctx);
    iq_->Start();
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        dmd_[ch] = std::make_unique<TRWThread_DMD>(ch, ctx);
        dmd_[ch]->Start();
    }
    if (iq_->IsTerminated)
        throw std::runtime_error("the IQ stream event did not open");

    // Arming fills settings_, from which the pace-1 rate is summed; the streams stay disarmed
    // until a trial.
    Arm();
    nominalRate_ = 0;
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
        nominalRate_ += std::min(virelm::sim::StreamByteRate(settings_[s]), BusBytesPerSecond);
    Disarm();
}

TRecordingRig::~TRecordingRig() {
    // All readers are terminated and waited for through the invoker before any reader or the board
    // is destroyed, since each reader holds the board and the sinks.
    std::vector<TReaderThread*> all{iq_.get()};
    for (auto& r : dmd_)
        all.push_back(r.get());
    TReaderThread::TerminateAndWait(all, invoker_);
    iq_.reset();
    for (auto& r : dmd_)
        r.reset();
    board_.reset();
    SimBoardControl::Reset();
    platform::SetExePath("");
    platform::SetMessageService(oldMessages_);
}

// The IQ stream goes to adc_CH1.pcm and channel stream s to rec_CH<s+1>.pcm, so stream 0 writes
// rec_CH1.pcm.
std::string TRecordingRig::FileOf(unsigned Stream) const {
    return folder_ + (Stream == IQStreamNo ? std::string("adc_CH1.pcm")
                                           : "rec_CH" + std::to_string(Stream + 1) + ".pcm");
}

// The streams switched on as a recording start leaves them (DMA still stopped).
void TRecordingRig::Arm() {
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        board_->DMDChannel[ch].Enable = 1;
        board_->SetDMDChannel(ch);
    }
    // The IQ channel is master only when the rig records IQ; StartStop stays 0 and Record starts
    // DMA with StartMaster.
    board_->IQChannel.Master = withIQ_ ? 1 : 0;
    board_->IQChannel.StartStop = 0;
    board_->IQChannel.Format = 0; // "I/Q - 8 бит": soft-symbol capture words
    board_->SetIQChannel(0);
    // These per-stream settings feed both the nominal rate and Verify's regenerated blocks.
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
        settings_[s] = SimBoardControl::Settings(dev_, s);
}

void TRecordingRig::Disarm() {
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        board_->DMDChannel[ch].Enable = 0;
        board_->SetDMDChannel(ch);
    }
    board_->IQChannel.Master = 0;
    board_->SetIQChannel(0);
}

// Seconds 0 means no deadline, so only the volume or an error ends the trial.
TTrialResult TRecordingRig::Run(double Speed, std::uint64_t VolumeBytes) {
    return Record(Speed, VolumeBytes, 0);
}

// The volume UINT64_MAX is never reached, so only the deadline or an error ends the trial.
TTrialResult TRecordingRig::RunFor(double Speed, double Seconds) {
    return Record(Speed, UINT64_MAX, Seconds);
}

TTrialResult TRecordingRig::Record(double Speed, std::uint64_t VolumeBytes, double Seconds) {
    using Clock = std::chrono::steady_clock;
    TTrialResult result;
    result.Speed = Speed;
    result.LoadBefore = LoadAverage();
    // Speed 0 leaves the board unpaced.
    SimBoardControl::SetSpeed(Speed);
    Arm();
    // As the recording controls start it, with DMA restarted as the block-size box does.
    sinks_->IQBlocks = 0;
    sinks_->RecordError = false;
    iq_->IRQCounter = 0;
    iq_->FileName = FileOf(IQStreamNo);
    iq_->ChCur = 0;
    iq_->Go = withIQ_;
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        TRWThread_DMD& r = *dmd_[ch];
        r.IRQCounter = 0;
        r.RecSize = 0;
        r.RcSize = 0;
        r.FileName = FileOf(ch);
        // Each channel drops its first block after the start, which is why Verify checks channel
        // files from block 1.
        r.KillFirstBlock = true;
        r.Go = true;
    }
    // Cleared after the readers are set up, so Stats counts only this trial's blocks, pending
    // blocks and overruns.
    SimBoardControl::ResetCounters(dev_);

    const auto t0 = Clock::now();
    board_->StartMaster();
    // IQ is counted in whole blocks from the sink's counter, and channels from each reader's
    // RecSize.
    auto recorded = [&] {
        std::uint64_t sum = sinks_->IQBlocks * blockBytes_[IQStreamNo];
        for (auto& r : dmd_)
            sum += r->RecSize;
        return sum;
    };
    const auto end = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Seconds));
    // Each wait of up to 2 ms serves the reader calls queued to this thread; with Seconds 0 the
    // deadline, which then equals t0, is ignored.
    while (recorded() < VolumeBytes && !sinks_->RecordError && (Seconds <= 0 || Clock::now() < end))
        invoker_.waitAndServe(std::chrono::milliseconds(2));
    board_->StopMaster();
    result.LoadAfter = LoadAverage();
    const double produced = std::chrono::duration<double>(Clock::now() - t0).count();
    if (Speed > 0) {
        double bytes = 0;
        for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
            bytes += static_cast<double>(SimBoardControl::Stats(dev_, s).blocks) * blockBytes_[s];
        // For example, a nominal 10e6 B/s at Speed 0.5 over 2 s makes 10e6 bytes due; blocks worth
        // 9e6 bytes give 0.9.
        result.Paced = bytes / (nominalRate_ * Speed * produced);
    }
    auto drained = [&] {
        for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
            if (SimBoardControl::Stats(dev_, s).pending != 0)
                return false;
        return true;
    };
    // After StopMaster, serving goes on until no stream has a pending block, so blocks already
    // produced reach their readers before recording stops.
    while (!drained())
        invoker_.waitAndServe(std::chrono::milliseconds(1));
    iq_->Go = false;
    iq_->StopRecord();
    for (auto& r : dmd_) {
        r->Go = false;
        r->StopRecord();
    }
    // Each file is reopened and synced so Seconds covers getting the data onto the disk; a file
    // that can't be opened is skipped.
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s) {
        const int fd = ::open(FileOf(s).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fdatasync(fd);
            ::close(fd);
        }
    }
    result.Seconds = std::chrono::duration<double>(Clock::now() - t0).count();

    // Bytes comes from the file sizes, not from recorded(); a missing file adds nothing.
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s) {
        result.Lapped[s] = SimBoardControl::Stats(dev_, s).overruns;
        result.Overruns += result.Lapped[s];
        std::error_code ec;
        const auto size = std::filesystem::file_size(FileOf(s), ec);
        if (!ec) {
            result.Bytes += size;
            if (s == IQStreamNo)
                result.IQBytes = size;
        }
    }
    result.Verified = Verify(result);
    // A write error fails the trial whatever Verify found, replacing its failure text.
    if (sinks_->RecordError) {
        result.Verified = false;
        result.Failure = "a recording file could not be written";
    }
    Disarm();
    // The files are removed after every trial, clean or not.
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
        ::unlink(FileOf(s).c_str());
    return result;
}

// Every file must be whole blocks of its stream in order: the IQ stream from block 0, a
// channel from block 1 (its first block after the start is dropped). A stream not recorded has
// no file. The first differing block of a stream is described, and the differing blocks counted.
bool TRecordingRig::Verify(TTrialResult& Result) const {
    // One slot per stream, so no two workers write the same string.
    std::array<std::string, VIRELM_STREAMS> failures;
    auto check = [&](unsigned s) {
        const std::uint32_t bytes = blockBytes_[s];
        std::ifstream in(FileOf(s), std::ios::binary);
        if (!in) {
            // A missing IQ file is a failure only when the rig records IQ.
            if (s != IQStreamNo || withIQ_)
                failures[s] = "missing";
            return;
        }
        std::vector<std::uint8_t> block(bytes);
        std::uint64_t number = s == IQStreamNo ? 0 : 1;
        std::uint64_t blocks = 0, differing = 0;
        while (in.read(reinterpret_cast<char*>(block.data()), bytes)) {
            const auto expected = SimBoardControl::ExpectedBlock(settings_[s], number, bytes);
            // Only the first differing block is described; later ones only raise differing.
            if (expected != block && differing++ == 0) {
                std::uint32_t first = 0, count = 0;
                // Scanning down from the end leaves first at the lowest differing byte, while
                // count totals all of them.
                for (std::uint32_t i = bytes; i-- > 0;)
                    if (expected[i] != block[i]) {
                        first = i;
                        ++count;
                    }
                failures[s] = "block " + std::to_string(number) + " differs in " + std::to_string(count) +
                              " bytes from byte " + std::to_string(first);
                // Checks whether the block holds the one four ahead or four behind; below block 4
                // the second candidate equals number and is skipped.
                for (std::uint64_t other : {number + 4, number >= 4 ? number - 4 : number})
                    if (other != number && SimBoardControl::ExpectedBlock(settings_[s], other, bytes) == block)
                        failures[s] += " (it holds block " + std::to_string(other) + ")";
            }
            ++number;
            ++blocks;
        }
        if (differing > 1)
            failures[s] += "; " + std::to_string(differing) + " blocks differ";
        // A nonzero gcount after the failing read means a trailing partial block; a file with no
        // whole block is reported empty, replacing any text.
        if (in.gcount() != 0)
            failures[s] += failures[s].empty() ? "a partial block at the end" : "; a partial block at the end";
        else if (blocks == 0)
            failures[s] = "empty";
    };
    std::vector<std::thread> workers;
    // Streams are handed out one at a time by an atomic counter to at least one worker.
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<unsigned> next{0};
    for (unsigned w = 0; w < n; ++w)
        workers.emplace_back([&] {
            for (unsigned s; (s = next++) < VIRELM_STREAMS;)
                check(s);
        });
    for (auto& w : workers)
        w.join();
    // Failures are joined in stream order, for example "channel 3: empty; IQ stream: missing".
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
        if (!failures[s].empty()) {
            if (!Result.Failure.empty())
                Result.Failure += "; ";
            Result.Failure +=
                (s == IQStreamNo ? std::string("IQ stream") : "channel " + std::to_string(s + 1)) + ": " +
                failures[s];
        }
    return Result.Failure.empty();
}
