// A failed system call as the operator reads it.
#pragma once

#include <string>

namespace platform {

// What failed (a Russian sentence without the file), the file, then the system's own text:
// "Не удалось запустить анализатор /opt/virelm/Analysis/muxsift: No such file or directory".
// An empty system text ends the sentence with "!".
inline std::string FailureText(const std::string& what, const std::string& file,
                               const std::string& systemText) {
    return what + " " + file + (systemText.empty() ? std::string("!") : ": " + systemText);
}

} // namespace platform
