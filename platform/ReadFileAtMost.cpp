/*
 * Reads a regular file into the caller's buffer but asks for at most Limit + 1 bytes, so whether
 * that extra byte arrived tells a fitting file from an oversize one.
 */
#include "ReadFileAtMost.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileRead ReadFileAtMost(const std::string& Path, std::size_t Limit, std::string& Bytes, int* Error) {
    Bytes.clear();
    int error = 0;
    FileRead result = FileRead::Failed;
    // Opened without waiting for a pipe's writer; only a regular file is read.
    const int fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        error = errno;
    } else if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        // A FIFO, socket or device is Failed with error 0, and a folder is Failed with EISDIR.
        error = S_ISDIR(st.st_mode) ? EISDIR : 0; // what read() of a folder answers
    } else {
        // e.g. with Limit 10, a 12-byte file stops after 11 bytes, got 11 > 10 gives TooLarge, and
        // those 11 bytes stay in Bytes.
        Bytes.resize(Limit + 1);
        std::size_t got = 0;
        result = FileRead::Done;
        while (got < Bytes.size()) {
            const ssize_t n = ::read(fd, Bytes.data() + got, Bytes.size() - got);
            // An interrupted read is retried; end of file (0) or a real error ends the loop.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                result = FileRead::Failed;
            }
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        Bytes.resize(got);
        if (result == FileRead::Done && got > Limit)
            result = FileRead::TooLarge;
    }
    if (fd >= 0)
        ::close(fd);
    // Only a failure empties Bytes; a TooLarge result keeps the bytes that were read.
    if (result == FileRead::Failed)
        Bytes.clear();
    if (Error != nullptr)
        *Error = error;
    return result;
}

} // namespace platform
