/*
 * Replaces a file's contents by creating a temporary file with a unique name next to it, writing
 * all the data, setting the mode when given, flushing, closing and renaming it over the target.
 * After the rename the folder is flushed too. On any failure the temporary file is removed, the
 * target is left untouched, and the error number is reported through Error.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Keeps writing until all the data is out, since a write may store only part of it; EINTR is
// retried, and a write of 0 bytes counts as a failure.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string& Path, std::string_view Data, std::optional<mode_t> Mode,
                         int* Error) noexcept {
    // ENOMEM stays the answer when building the names throws.
    int error = ENOMEM;
    try {
        const std::size_t slash = Path.rfind('/');
        // The folder keeps its trailing slash: "/etc/a.ini" gives "/etc/" and "a.ini". Without a
        // slash, the folder is "." and the temporary name becomes "./.a.ini.<number>.tmp".
        const std::string folder = slash == std::string::npos ? "." : Path.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? Path : Path.substr(slash + 1);
        std::random_device random;
        std::string temp;
        int fd = -1;
        // O_EXCL never opens an existing file. Up to 16 random names are tried on EEXIST, and any
        // other error ends the search.
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
            temp = folder + (slash == std::string::npos ? "/" : "") + "." + base + "." +
                   std::to_string(random()) + ".tmp";
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            error = errno;
        } else {
            bool ok = WriteAll(fd, Data) && (!Mode || ::fchmod(fd, *Mode) == 0) && ::fsync(fd) == 0;
            // The first errno is kept here, before close can change it.
            error = ok ? 0 : errno;
            // A close error counts only when every earlier step succeeded.
            if (::close(fd) != 0 && ok) {
                ok = false;
                error = errno;
            }
            if (ok && ::rename(temp.c_str(), Path.c_str()) != 0) {
                ok = false;
                error = errno;
            }
            if (ok) {
                // Make the rename itself durable.
                const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                // Once the rename has succeeded, the result is true whether or not the folder can
                // be opened or flushed.
                if (dir >= 0) {
                    ::fsync(dir);
                    ::close(dir);
                }
                return true;
            }
            ::unlink(temp.c_str());
        }
    } catch (...) {
        // No memory for the names: error stays ENOMEM.
    }
    if (Error != nullptr)
        *Error = error;
    return false;
}

} // namespace platform
