#include "IniWriteError.h"

namespace platform {

IniWriteError::IniWriteError(const std::string& path, const std::string& reason)
    : std::runtime_error("Unable to write to " + path + (reason.empty() ? "" : " (" + reason + ")")),
      path_(path) {}

} // namespace platform
