// The IQ reader thread: stream 16. Hands every block to the visible display windows and records
// the blocks to a file while an ADC or IQ recording runs.
//
// Fields are written by the main thread without locks and take effect at the reader's next
// block. The recording file is touched only under the reader's own lock, which StopRecord and
// the end handling also take.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "LatestValueNotifier.h"
#include "ReaderThread.h"
#include "RecordFile.h"
#include "SharedText.h"

class TRWThread_IQ : public TReaderThread {
  public:
    // NumCannel: the stream number, 16. Created suspended (Start runs it); the stream event is
    // "Global\tarnu" + SlotNum + "evnt16".
    TRWThread_IQ(std::uint8_t NumCannel, const TReaderContext& Context);
    ~TRWThread_IQ() override;

    std::atomic<std::uint8_t> ChCur{0};   // channel recorded; row of its size cell
    TBlockCounter IRQCounter;             // block counter; ring slot = count mod 4
    std::atomic<bool> Go{false};          // record the blocks into FileName
    std::atomic<bool> PanoramaGo{false};  // hand blocks to the panorama's wideband view
    std::atomic<bool> PanoramaGoP{false}; // hand blocks to the panorama's fine view
    TSharedText FileName;                 // path of the recording file

    // Ends the recording: with a file open (or failed), closes it and switches the IQ stream off
    // (IQChannel.Master 0, SetIQChannel for CurrentChannel, on the main thread). Any thread.
    void StopRecord();

    // Bytes of blocks the recording file buffers against the disk's latency (ADC samples come
    // at up to 132 MB/s).
    static constexpr std::size_t RingBytes = 32u << 20;

    // The size cell's text for a file of Bytes bytes: kB rounded half to even, then " кБ".
    static std::string RecSizeText(std::uint64_t Bytes);

  protected:
    void BlockLoop() override;
    void CloseStream() override;

  private:
    void HandOver();
    void Record();
    // ShowRecSizeIQ for a file of Bytes bytes, on the main thread.
    void ShowRecSizeIQ(std::uint64_t Bytes);
    // Closes the file; true when a recording was running (its file open, or failed). Takes
    // streamLock_.
    bool CloseFile();

    const void* lpData = nullptr;
    std::uint32_t dwLength = 0;
    std::uint32_t nDX = 0;
    const std::uint32_t ChannelID;
    std::mutex streamLock_; // Stream and fileFailed_
    TRecordFile Stream;
    bool fileFailed_ = false; // this recording's file failed; retried after the next stop
    // Shows the file's size after its writes without holding up the reader.
    TLatestValueNotifier sizeShown_{[this](std::uint64_t Bytes) { ShowRecSizeIQ(Bytes); }};
};
