// ProcessLauncher over posix_spawn. openDocument starts "xdg-open" with the path.
#pragma once

#include "ProcessLauncher.h"

namespace platform {

class PosixProcessLauncher : public ProcessLauncher {
  public:
    LaunchResult runAndWait(const std::string& program, const std::vector<std::string>& args,
                            std::stop_token stop = {}) override;
    LaunchResult startDetached(const std::string& program, const std::vector<std::string>& args) override;
    LaunchResult openDocument(const std::string& path) override;
};

} // namespace platform
