// A reader thread's recording file: raw bytes of the stream's blocks, appended in order.
//
// Append copies the block into the file's ring of buffers and returns; a writer thread of the
// file creates the file and writes the ring to the disk. So the reader hands its driver block
// back at once, whatever the disk's latency; only a disk slower than the stream for longer than
// the ring lasts holds the reader up (Append then waits for a free buffer). Reader and writer
// share no lock: the ring is handed over with two semaphores, so a writer that the system holds
// back never holds back its reader.
//
// Not thread-safe: its reader serialises Open, Append and Close with its own StopRecord.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

enum class TFileFault {
    None,
    Create, // the file could not be created
    Write,  // a write failed (disk full, I/O error)
};

class TRecordFile {
  public:
    // Runs on the writer thread after each write with the bytes in the file so far.
    using TWritten = std::function<void(std::uint64_t FileBytes)>;

    TRecordFile() = default;
    ~TRecordFile() { Close(); }
    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;

    // Starts a recording of blocks of about BlockBytes bytes into `path` with a ring of about
    // RingBytes bytes (at least 8 and at most 1024 blocks): its writer creates the file (or
    // empties it) before the first write and prepares the ring. Never waits for the disk.
    void Open(const std::string& path, std::size_t BlockBytes, std::size_t RingBytes,
              TWritten OnWritten = {});
    // Queues a copy of `bytes` bytes from `data`. False once the file has a fault (nothing more
    // is written then). Blocks while the ring is full.
    bool Append(const void* data, std::size_t bytes);
    // Writes what is queued and closes the file; the fault met, if any. Blocks until then.
    TFileFault Close();
    bool IsOpen() const noexcept { return writer_.joinable(); }
    const std::string& Path() const noexcept { return path_; }
    // The operator's text for a fault of this file.
    std::string FaultText(TFileFault Fault) const;

    // Writes `bytes` bytes from `data` into `path` (created or emptied) and closes it, at once.
    static bool WriteWhole(const std::string& path, const void* data, std::size_t bytes);

  private:
    void WriterLoop();

    std::string path_;
    TWritten onWritten_;
    std::thread writer_;
    std::size_t blockBytes_ = 0;
    std::vector<std::vector<std::uint8_t>> ring_; // buffers filled in by the writer
    std::atomic<std::uint64_t> head_{0};          // blocks queued (the reader's)
    std::uint64_t tail_ = 0;                      // blocks written (the writer's)
    std::counting_semaphore<> free_{0};           // buffers the reader may fill (in ring order)
    std::counting_semaphore<> filled_{0};         // buffers (and the close request) for the writer
    std::atomic<bool> closing_{false};
    std::atomic<TFileFault> fault_{TFileFault::None};
};
