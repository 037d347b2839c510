#include "RecordFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool TRecordFile::Create(const std::string& path) {
    Close();
    do {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd_ < 0 && errno == EINTR);
    size_ = 0;
    return fd_ >= 0;
}

bool TRecordFile::Append(const void* data, size_t bytes) {
    if (fd_ < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    size_t left = bytes;
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    size_ += bytes;
    return true;
}

void TRecordFile::Close() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool TRecordFile::WriteWhole(const std::string& path, const void* data, size_t bytes) {
    TRecordFile file;
    if (!file.Create(path) || !file.Append(data, bytes))
        return false;
    const bool closed = ::close(file.fd_) == 0;
    file.fd_ = -1;
    return closed;
}
