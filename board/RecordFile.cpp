#include "RecordFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::uint8_t* p, std::size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

int CreateFile(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

void TRecordFile::Open(const std::string& path, std::size_t BlockBytes, std::size_t RingBytes,
                       TWritten OnWritten) {
    Close();
    path_ = path;
    onWritten_ = std::move(OnWritten);
    blockBytes_ = std::max<std::size_t>(BlockBytes, 1);
    ring_.assign(std::clamp<std::size_t>(RingBytes / blockBytes_, 8, 1024), {});
    head_ = 0;
    tail_ = 0;
    closing_ = false;
    fault_ = TFileFault::None;
    // Started by the reader, the writer shares its priority while it prepares the ring.
    writer_ = std::thread([this] { WriterLoop(); });
}

bool TRecordFile::Append(const void* data, std::size_t bytes) {
    if (!IsOpen() || fault_ != TFileFault::None)
        return false;
    free_.acquire();
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    std::vector<std::uint8_t>& buffer = ring_[head % ring_.size()];
    buffer.resize(bytes);
    std::memcpy(buffer.data(), data, bytes);
    head_.store(head + 1, std::memory_order_release);
    filled_.release();
    return true;
}

void TRecordFile::WriterLoop() {
    // Buffers mapped and touched here, one by one, so that the reader's copies never wait for
    // the system to map memory; the reader may use each as soon as it is handed over.
    for (std::vector<std::uint8_t>& buffer : ring_) {
        try {
            buffer.assign(blockBytes_, 0);
        } catch (...) {
            // Out of memory: the reader's copy allocates the buffer itself.
        }
        free_.release();
    }
    // Then an ordinary thread, whatever priority its reader has: the reader must always be able
    // to take its next block at once, the writer only has to keep up on average.
    sched_param param{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    const int fd = CreateFile(path_);
    if (fd < 0)
        fault_ = TFileFault::Create;
    std::uint64_t written = 0;
    for (;;) {
        filled_.acquire();
        if (tail_ == head_.load(std::memory_order_acquire)) {
            if (closing_)
                break; // the close request, all written
            continue;
        }
        const std::vector<std::uint8_t>& buffer = ring_[tail_ % ring_.size()];
        if (fault_ == TFileFault::None) {
            if (WriteAll(fd, buffer.data(), buffer.size())) {
                written += buffer.size();
                try {
                    if (onWritten_)
                        onWritten_(written);
                } catch (...) {
                }
            } else {
                fault_ = TFileFault::Write;
            }
        }
        ++tail_;
        free_.release();
    }
    if (fd >= 0 && ::close(fd) != 0 && fault_ == TFileFault::None)
        fault_ = TFileFault::Write;
}

TFileFault TRecordFile::Close() {
    if (!IsOpen())
        return TFileFault::None;
    closing_ = true;
    filled_.release();
    writer_.join();
    // Tokens left over for a next Open.
    while (free_.try_acquire()) {
    }
    while (filled_.try_acquire()) {
    }
    ring_.clear();
    return fault_;
}

std::string TRecordFile::FaultText(TFileFault Fault) const {
    if (Fault == TFileFault::Create)
        return "Не удалось создать файл записи " + path_;
    return "Ошибка записи в файл " + path_ + ". Запись остановлена.";
}

bool TRecordFile::WriteWhole(const std::string& path, const void* data, std::size_t bytes) {
    const int fd = CreateFile(path);
    if (fd < 0)
        return false;
    const bool ok = WriteAll(fd, static_cast<const std::uint8_t*>(data), bytes);
    return ::close(fd) == 0 && ok;
}
