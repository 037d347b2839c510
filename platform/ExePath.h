// The program folder.
#pragma once

#include <string>

namespace platform {

// The folder of the running executable with a trailing '/', e.g. "/opt/virelm/bin/".
// Every program-relative path starts from it. Any thread.
std::string ExePath();

// Replaces the program folder (tests); a missing trailing '/' is added. An empty text returns
// to the executable's folder. Call before other threads read ExePath().
void SetExePath(const std::string& folder);

} // namespace platform
