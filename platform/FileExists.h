// Whether a path names an existing regular file.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

// True for an existing regular file (a symbolic link is followed); never throws. Any thread.
inline bool FileExists(const std::string& Path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(Path, ec);
}

// True for an existing regular file that this process may execute (a symbolic link is
// followed); never throws. Any thread.
inline bool ExecutableFileExists(const std::string& Path) {
    return FileExists(Path) && ::access(Path.c_str(), X_OK) == 0;
}

} // namespace platform
