/*
 * Builds the write failure: what() names the path, reason() keeps the system's text.
 */
#include "IniWriteError.h"

namespace platform {

IniWriteError::IniWriteError(const std::string& path, const std::string& reason)
    : std::runtime_error("Unable to write to " + path), path_(path), reason_(reason) {}

} // namespace platform
