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

#include "platform/Services.h"
#include "platform/virelm/SimBoardControl.h"

using virelm::sim::SimBoardControl;

namespace {

constexpr unsigned IQStreamNo = 16;
constexpr double ClockKHz = 1400; // symbol clock of every channel
constexpr double BusBytesPerSecond = 132e6;

} // namespace

// The windows: only the IQ size cell is counted, every other call is ignored.
class TRecordingRig::TSinks : public TReaderSinks {
  public:
    std::atomic<std::uint64_t> IQBlocks{0};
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

TRecordingRig::TRecordingRig(const std::string& Folder)
    : folder_(Folder), sinks_(std::make_unique<TSinks>()) {
    // The board reports its missing filter tables; nobody reads them here.
    oldMessages_ = platform::SetMessageService(&boxes_);
    SimBoardControl::Reset();
    if (CreateDeviceInstance(&dev_) != 0)
        throw std::runtime_error("the simulated board did not open: " + std::string(GetErrorMessage()));
    board_ = std::make_unique<TVirelHWClass>(dev_);
    board_->SlotNum = GetDeviceSlotID(&dev_);
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        board_->MCClockFreq[ch] = ClockKHz;
        board_->MCModKind[ch] = 1;
        board_->SetClockFreq_M(ch);
        board_->SetKindOFModulation_M(ch);
        board_->RecFormat[ch] = 6; // "I/Q - 8 бит 16 каналов": four bytes per symbol
        board_->DMDBufSize[ch] = 0;
    }
    board_->GetBuffers();
    board_->IQBufSize = 0;
    board_->SetBuffersSize();

    const TReaderContext ctx{board_.get(), sinks_.get(), &invoker_, &boxes_, nullptr};
    iq_ = std::make_unique<TRWThread_IQ>(16, ctx);
    iq_->Start();
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        dmd_[ch] = std::make_unique<TRWThread_DMD>(ch, ctx);
        dmd_[ch]->Start();
    }
    if (iq_->IsTerminated)
        throw std::runtime_error("the IQ stream event did not open");

    Arm();
    nominalRate_ = 0;
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
        nominalRate_ += std::min(virelm::sim::StreamByteRate(settings_[s]), BusBytesPerSecond);
    Disarm();
}

TRecordingRig::~TRecordingRig() {
    std::vector<TReaderThread*> all{iq_.get()};
    for (auto& r : dmd_)
        all.push_back(r.get());
    TReaderThread::TerminateAndWait(all, invoker_);
    iq_.reset();
    for (auto& r : dmd_)
        r.reset();
    board_.reset();
    SimBoardControl::Reset();
    platform::SetMessageService(oldMessages_);
}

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
    board_->IQChannel.Master = 1;
    board_->IQChannel.StartStop = 0;
    board_->IQChannel.Format = 0; // "I/Q - 8 бит": soft-symbol capture words
    board_->SetIQChannel(0);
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

TTrialResult TRecordingRig::Run(double Speed, std::uint64_t VolumeBytes) {
    using Clock = std::chrono::steady_clock;
    TTrialResult result;
    result.Speed = Speed;
    SimBoardControl::SetSpeed(Speed);
    Arm();
    // As the recording controls start it, with DMA restarted as the block-size box does.
    sinks_->IQBlocks = 0;
    sinks_->RecordError = false;
    iq_->IRQCounter = 0;
    iq_->FileName = FileOf(IQStreamNo);
    iq_->ChCur = 0;
    iq_->Go = true;
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        TRWThread_DMD& r = *dmd_[ch];
        r.IRQCounter = 0;
        r.RecSize = 0;
        r.RcSize = 0;
        r.FileName = FileOf(ch);
        r.KillFirstBlock = true;
        r.Go = true;
    }
    SimBoardControl::ResetCounters(dev_);

    const auto t0 = Clock::now();
    board_->StartMaster();
    auto recorded = [&] {
        std::uint64_t sum = sinks_->IQBlocks * BlockBytes;
        for (auto& r : dmd_)
            sum += r->RecSize;
        return sum;
    };
    while (recorded() < VolumeBytes && !sinks_->RecordError)
        invoker_.waitAndServe(std::chrono::milliseconds(2));
    board_->StopMaster();
    auto drained = [&] {
        for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
            if (SimBoardControl::Stats(dev_, s).pending != 0)
                return false;
        return true;
    };
    while (!drained())
        invoker_.waitAndServe(std::chrono::milliseconds(1));
    iq_->Go = false;
    iq_->StopRecord();
    for (auto& r : dmd_) {
        r->Go = false;
        r->StopRecord();
    }
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s) {
        const int fd = ::open(FileOf(s).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fdatasync(fd);
            ::close(fd);
        }
    }
    result.Seconds = std::chrono::duration<double>(Clock::now() - t0).count();

    for (unsigned s = 0; s < VIRELM_STREAMS; ++s) {
        result.Overruns += SimBoardControl::Stats(dev_, s).overruns;
        std::error_code ec;
        const auto size = std::filesystem::file_size(FileOf(s), ec);
        if (!ec) {
            result.Bytes += size;
            if (s == IQStreamNo)
                result.IQBytes = size;
        }
    }
    result.Verified = Verify(result);
    if (sinks_->RecordError) {
        result.Verified = false;
        result.Failure = "a recording file could not be written";
    }
    Disarm();
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
        ::unlink(FileOf(s).c_str());
    return result;
}

// Every file must be whole blocks of its stream in order: the IQ stream from block 0, a
// channel from block 1 (its first block after the start is dropped).
bool TRecordingRig::Verify(TTrialResult& Result) const {
    std::array<std::string, VIRELM_STREAMS> failures;
    auto check = [&](unsigned s) {
        std::ifstream in(FileOf(s), std::ios::binary);
        if (!in) {
            failures[s] = "missing";
            return;
        }
        std::vector<std::uint8_t> block(BlockBytes);
        std::uint64_t number = s == IQStreamNo ? 0 : 1;
        std::uint64_t blocks = 0;
        while (in.read(reinterpret_cast<char*>(block.data()), BlockBytes)) {
            const auto expected = SimBoardControl::ExpectedBlock(settings_[s], number, BlockBytes);
            if (expected != block) {
                std::uint32_t first = 0, count = 0;
                for (std::uint32_t i = BlockBytes; i-- > 0;)
                    if (expected[i] != block[i]) {
                        first = i;
                        ++count;
                    }
                failures[s] = "block " + std::to_string(number) + " differs in " + std::to_string(count) +
                              " bytes from byte " + std::to_string(first);
                for (std::uint64_t other : {number + 4, number >= 4 ? number - 4 : number})
                    if (other != number &&
                        SimBoardControl::ExpectedBlock(settings_[s], other, BlockBytes) == block)
                        failures[s] += " (it holds block " + std::to_string(other) + ")";
                return;
            }
            ++number;
            ++blocks;
        }
        if (in.gcount() != 0)
            failures[s] = "a partial block at the end";
        else if (blocks == 0)
            failures[s] = "empty";
    };
    std::vector<std::thread> workers;
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<unsigned> next{0};
    for (unsigned w = 0; w < n; ++w)
        workers.emplace_back([&] {
            for (unsigned s; (s = next++) < VIRELM_STREAMS;)
                check(s);
        });
    for (auto& w : workers)
        w.join();
    for (unsigned s = 0; s < VIRELM_STREAMS; ++s)
        if (!failures[s].empty()) {
            Result.Failure =
                (s == IQStreamNo ? std::string("IQ stream") : "channel " + std::to_string(s + 1)) + ": " +
                failures[s];
            return false;
        }
    return true;
}
