// The recording benchmark's rig: the simulated board with all sixteen demodulator streams and
// the IQ stream running, the seventeen real reader threads recording them to files, and this
// thread as the main thread that serves the readers' calls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "RWThread_DMD.h"
#include "RWThread_IQ.h"
#include "ReaderSinks.h"
#include "VirelHWClass.h"
#include "platform/MainThreadInvoker.h"
#include "platform/MessageRecorder.h"
#include "platform/virelm/StreamSettings.h"

// How one demodulator channel is recorded: block-size code (blocks of 131072 >> code bytes), record
// format (3 "Демодулятор - 8 бит", 4 "Демодулятор - Упаковка", 6 "I/Q - 8 бит 16 каналов"; QPSK)
// and symbol clock.
struct TChannelPlan {
    std::uint8_t SizeCode = 0;
    std::uint8_t Format = 6;
    double ClockKHz = 1400;
};
using TRecordingPlan = std::array<TChannelPlan, ChannelCount>;

// One timed recording of the streams.
struct TTrialResult {
    double Speed = 0;           // pace factor of the board (0: as fast as it can)
    double Seconds = 0;         // from DMA start until every file is on the disk
    std::uint64_t Bytes = 0;    // recorded, all files
    std::uint64_t IQBytes = 0;  // of which the IQ stream's
    std::uint64_t Overruns = 0; // blocks the board refilled before their reader handed them back
    std::array<std::uint64_t, VIRELM_STREAMS> Lapped{}; // the same, per stream
    bool Verified = false;      // every file equals its regenerated stream
    std::string Failure;        // what the verification found
    double Paced = 0;           // paced: the board's blocks over the blocks due at the pace
    double LoadBefore = 0;      // the system's one-minute load average at the start
    double LoadAfter = 0;       // and at the end of the recording

    bool Clean() const { return Overruns == 0 && Verified; }
    double Rate() const { return Seconds > 0 ? static_cast<double>(Bytes) / Seconds : 0; }
};

class TRecordingRig {
  public:
    // Records into Folder (which must exist) the channels as Plan sets them, and the IQ stream
    // (131072-byte blocks) when WithIQ. Opens driver device 0 of the simulated board.
    explicit TRecordingRig(const std::string& Folder, const TRecordingPlan& Plan = UniformPlan(),
                           bool WithIQ = true);
    ~TRecordingRig();
    TRecordingRig(const TRecordingRig&) = delete;
    TRecordingRig& operator=(const TRecordingRig&) = delete;

    // Records about VolumeBytes bytes in all with the board paced at Speed; then stops, syncs,
    // verifies and removes the files.
    TTrialResult Run(double Speed, std::uint64_t VolumeBytes);
    // The same for Seconds seconds of recording, whatever the volume.
    TTrialResult RunFor(double Speed, double Seconds);
    // Bytes per second of all recorded streams at pace 1.
    double NominalRate() const { return nominalRate_; }
    // Bytes per block of a stream.
    std::uint32_t BlockBytes(unsigned Stream) const { return blockBytes_[Stream]; }

    // Every channel with 131072-byte blocks, format 6, 1400 kHz.
    static TRecordingPlan UniformPlan();
    // Blocks of 16 to 128 KiB, formats 3 and 4, clocks 250 to 2000 kHz; the two channels with
    // 16 KiB blocks carry the fastest stream (2000 kHz, format 3: 4 MB/s, a block every 4.1 ms).
    static TRecordingPlan MixedPlan();

  private:
    class TSinks;
    TTrialResult Record(double Speed, std::uint64_t VolumeBytes, double Seconds);
    void Arm();
    void Disarm();
    std::string FileOf(unsigned Stream) const;
    bool Verify(TTrialResult& Result) const;

    std::string folder_;
    std::uint8_t dev_ = 0;
    platform::MessageRecorder boxes_;
    platform::MessageService* oldMessages_ = nullptr;
    platform::MainThreadInvoker invoker_;
    std::unique_ptr<TSinks> sinks_;
    std::unique_ptr<TVirelHWClass> board_;
    std::unique_ptr<TRWThread_IQ> iq_;
    std::array<std::unique_ptr<TRWThread_DMD>, ChannelCount> dmd_;
    bool withIQ_ = true;
    std::array<virelm::sim::StreamSettings, VIRELM_STREAMS> settings_{};
    std::array<std::uint32_t, VIRELM_STREAMS> blockBytes_{};
    double nominalRate_ = 0;
};
