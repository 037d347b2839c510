// The reader thread of one demodulator channel (streams 0..15): records the channel's blocks to
// a file or exports them to shared memory while a recording runs, and collects the channel's
// data for the FEC-code search, saves it, runs the analyser and has the search window show the
// report.
//
// The main thread writes the public fields without locks; a change takes effect at the reader's
// next block. Set KillFirstBlock before Go or GoAnalysis. The recording file, the search
// collection and the use of MemHandle are touched only under the reader's own lock, which
// StopRecord and the end handling also take, so the main thread never releases them under a
// block being written.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ReaderThread.h"
#include "RecordFile.h"
#include "SharedText.h"
#include "platform/pondlink/pondlink.h"

class TRWThread_DMD : public TReaderThread {
  public:
    // NumCannel: the channel 0..15. Created suspended (Start runs it); the stream event is
    // "Global\tarnu" + SlotNum + "evnt" + NumCannel.
    TRWThread_DMD(std::uint8_t NumCannel, const TReaderContext& Context);
    ~TRWThread_DMD() override;

    std::atomic<std::uint32_t> RecSize{0}; // bytes recorded (file size, or RcSize), for the size grid
    std::atomic<std::uint32_t> RcSize{0};  // bytes exported to shared memory
    TBlockCounter IRQCounter;              // block counter; ring slot = count mod 4
    // Drop the next block. A request that the reader takes with that block, so a request set
    // while a block is in hand is never lost.
    std::atomic<bool> KillFirstBlock{false};
    // Handle of this channel's shared-memory connection; 0 = none. Store only the handle of a
    // successful Connect2SharedMem (0 after a failed one). StopRecord sets 0, so nothing is
    // written through a handle once its channel may be disconnected.
    std::atomic<PondHandle> MemHandle{0};
    std::atomic<bool> Go{false};            // record (RecDest 0) or export (RecDest 1) this channel
    std::atomic<bool> GoAnalysis{false};    // collect data for the FEC-code search
    std::atomic<std::uint8_t> FindKind{0};  // 1 internal (codeprobe), 2 external (muxsift)
    std::atomic<std::uint8_t> ModKind{0};   // codeprobe's modulation code 0..4
    std::atomic<std::uint32_t> FSize{0};    // collection size, bytes
    std::atomic<std::uint8_t> RSize{0};     // codeprobe's size flag 0 or 1
    std::atomic<std::uint8_t> OldDemDec{0}; // record format of the channel saved during a search
    // True from the end of a collection until the search's analyser has ended and its report
    // (or failure) has been shown; only one analysis runs at a time.
    std::atomic<bool> Analysing{false};
    TSharedText FileName; // path of the channel's recording file

    // Ends recording and search on this channel: closes the file, drops the handle of the
    // shared memory, releases a collection (then gives the channel back its record format
    // OldDemDec and clears GoAnalysis) and switches the channel's output off. The board part
    // runs on the main thread. Any thread; blocks at most for the block write in progress
    // (on a reader thread also until the main thread has run the board part).
    void StopRecord();

    // Bytes of blocks the recording file buffers against the disk's latency.
    static constexpr std::size_t RingBytes = 8u << 20;
    // The external analyser's collection threshold, bytes.
    static constexpr std::uint32_t ExternalThreshold = 100000;
    // The analysers of the search, below ExePath(): the system's own and the external one.
    static constexpr const char* InternalAnalyserPath = "Analysis/codeprobe";
    static constexpr const char* ExternalAnalyserPath = "Analysis/muxsift";

  protected:
    void BlockLoop() override;
    void CloseStream() override;

  private:
    void Record();
    void Collect();
    // Saves the collection, runs the analyser and shows its report (search kind Kind).
    void Launch(std::uint8_t Kind, std::vector<std::uint8_t> Collected);
    void ShowSearchReport();
    void ShowSearchInfo(const std::string& Text);
    void ReportRecordError(const std::string& Text);
    // Closes the recording file (its queued blocks written first); reports a late write error.
    void CloseFile();
    std::uint32_t BlockBytes() const;

    const void* lpData = nullptr;
    std::uint32_t dwLength = 0;
    std::uint32_t nDX = 0;
    const std::uint32_t ChannelID;
    const std::string FileName1;       // the analyser's input file
    const std::string OutFile;         // the analyser's report file
    std::vector<std::string> CMD_Line; // program and arguments of the last analyser start

    std::mutex streamLock_; // Stream, MemStream, fileFailed_ and the use of MemHandle
    TRecordFile Stream;
    std::optional<std::vector<std::uint8_t>> MemStream; // the search collection
    bool fileFailed_ = false;
};
