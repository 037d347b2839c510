// A settings file could not be written.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class IniWriteError : public std::runtime_error {
  public:
    // what() = "Unable to write to " + path; reason() holds the system's text.
    IniWriteError(const std::string& path, const std::string& reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string path_;
    std::string reason_;
};

} // namespace platform
