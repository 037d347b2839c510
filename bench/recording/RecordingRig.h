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

// One timed recording of all seventeen streams.
struct TTrialResult {
    double Speed = 0;           // pace factor of the board (0: as fast as it can)
    double Seconds = 0;         // from DMA start until every file is on the disk
    std::uint64_t Bytes = 0;    // recorded, all files
    std::uint64_t IQBytes = 0;  // of which the IQ stream's
    std::uint64_t Overruns = 0; // blocks the board overwrote before their reader could take them
    bool Verified = false;      // every file equals its regenerated stream
    std::string Failure;        // what the verification found

    bool Clean() const { return Overruns == 0 && Verified; }
    double Rate() const { return Seconds > 0 ? static_cast<double>(Bytes) / Seconds : 0; }
};

class TRecordingRig {
  public:
    // Records into Folder (which must exist). Opens driver device 0 of the simulated board.
    explicit TRecordingRig(const std::string& Folder);
    ~TRecordingRig();
    TRecordingRig(const TRecordingRig&) = delete;
    TRecordingRig& operator=(const TRecordingRig&) = delete;

    // Records about VolumeBytes bytes in all with the board paced at Speed; then stops, syncs,
    // verifies and removes the files.
    TTrialResult Run(double Speed, std::uint64_t VolumeBytes);
    // Bytes per second of all seventeen streams at pace 1.
    double NominalRate() const { return nominalRate_; }
    static constexpr std::uint32_t BlockBytes = 131072;

  private:
    class TSinks;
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
    std::array<virelm::sim::StreamSettings, VIRELM_STREAMS> settings_{};
    double nominalRate_ = 0;
};
