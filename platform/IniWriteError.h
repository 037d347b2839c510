// A settings file could not be written.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class IniWriteError : public std::runtime_error {
  public:
    // what() = "Unable to write to " + path, followed by the system's reason in parentheses.
    IniWriteError(const std::string& path, const std::string& reason);
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace platform
