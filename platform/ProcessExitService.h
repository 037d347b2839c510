// ExitService without a message loop: exitNow ends the process (stdio flushed, _exit);
// requestQuit only remembers the request (quitRequested()).
#pragma once

#include <atomic>

#include "ExitService.h"

namespace platform {

class ProcessExitService : public ExitService {
  public:
    [[noreturn]] void exitNow(int code) override;
    void requestQuit(int code = 0) override;

    bool quitRequested() const { return quitRequested_.load(); }
    int quitCode() const { return quitCode_.load(); }

  private:
    std::atomic<bool> quitRequested_{false};
    std::atomic<int> quitCode_{0};
};

} // namespace platform
