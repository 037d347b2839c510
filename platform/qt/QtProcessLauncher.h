// ProcessLauncher of the Qt program: posix_spawn for programs, QDesktopServices for documents.
#pragma once

#include "platform/PosixProcessLauncher.h"

namespace platform {

class QtProcessLauncher : public PosixProcessLauncher {
  public:
    LaunchResult openDocument(const std::string& path) override;
};

} // namespace platform
