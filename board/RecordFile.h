// A reader thread's recording file: raw bytes appended straight from the driver's blocks.
//
// Not thread-safe: its reader serialises every use with its own StopRecord.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TRecordFile {
  public:
    TRecordFile() = default;
    ~TRecordFile() { Close(); }
    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;

    // Creates `path` or empties it, and opens it for appending. False (errno kept) on failure.
    bool Create(const std::string& path);
    // Appends `bytes` bytes from `data`, all of them or nothing counted; false on a write error.
    bool Append(const void* data, size_t bytes);
    void Close() noexcept;
    bool IsOpen() const noexcept { return fd_ >= 0; }
    // Bytes appended since Create, which is the file's size.
    uint64_t Size() const noexcept { return size_; }

    // Writes `bytes` bytes from `data` into `path` (created or emptied) and closes it.
    static bool WriteWhole(const std::string& path, const void* data, size_t bytes);

  private:
    int fd_ = -1;
    uint64_t size_ = 0;
};
