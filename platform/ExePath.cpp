/*
 * Gives the program folder: the test override when one is set, otherwise the executable's folder
 * read once from /proc/self/exe. The mutex guards the override.
 */
#include "ExePath.h"

#include <limits.h>
#include <mutex>
#include <unistd.h>

namespace platform {
namespace {

std::mutex& PathMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& OverridePath() {
    static std::string path;
    return path;
}

std::string ExecutableFolder() {
    char buffer[PATH_MAX];
    // readlink does not add a terminator and returns the byte count; a failure falls back to "./".
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return "./";
    std::string path(buffer, static_cast<size_t>(n));
    // Keeps everything up to and including the last '/'.
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

std::string ExePath() {
    std::lock_guard lock(PathMutex());
    if (!OverridePath().empty())
        return OverridePath();
    // Computed only on the first call made without an override, then kept for the life of the
    // process.
    static const std::string folder = ExecutableFolder();
    return folder;
}

void SetExePath(const std::string& folder) {
    std::lock_guard lock(PathMutex());
    OverridePath() = folder;
    if (!folder.empty() && folder.back() != '/')
        OverridePath() += '/';
}

} // namespace platform
