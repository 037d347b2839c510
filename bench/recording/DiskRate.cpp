/*
 * Times writing Bytes bytes of a fixed pattern to a scratch file in 1 MiB pieces, from open
 * through fdatasync and close, then removes the file outside the timed span.
 */
#include "DiskRate.h"

#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

double SequentialWriteRate(const std::string& Folder, std::uint64_t Bytes) {
    const std::string path = Folder + "/disk-rate.tmp";
    std::vector<char> piece(1 << 20);
    for (size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<char>(i * 7 + 1);
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    bool ok = true;
    // A short write lowers left only by what was written, and the rest is written again; a zero or
    // failed write ends the loop as a failure.
    for (std::uint64_t left = Bytes; ok && left > 0;) {
        const size_t n = left < piece.size() ? static_cast<size_t>(left) : piece.size();
        const ssize_t w = ::write(fd, piece.data(), n);
        ok = w > 0;
        if (ok)
            left -= static_cast<std::uint64_t>(w);
    }
    ok = ok && ::fdatasync(fd) == 0;
    ::close(fd);
    const auto t1 = std::chrono::steady_clock::now();
    ::unlink(path.c_str());
    return ok ? static_cast<double>(Bytes) / std::chrono::duration<double>(t1 - t0).count() : -1;
}
