// ExitService for tests: records the requests instead of ending anything. Thread-safe.
#pragma once

#include <mutex>
#include <optional>

#include "ExitService.h"

namespace platform {

class ExitRecorder : public ExitService {
  public:
    void exitNow(int code) override;
    void requestQuit(int code = 0) override;

    // Code of the first exitNow, if any.
    std::optional<int> exitCode() const;
    // Code of the first requestQuit, if any.
    std::optional<int> quitCode() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::optional<int> exitCode_;
    std::optional<int> quitCode_;
};

} // namespace platform
