// ExitService of the Qt program: exitNow ends the process at once; requestQuit queues
// QCoreApplication::exit, so the loop ends after the current handler (also when asked before
// the loop has started).
#pragma once

#include "platform/ExitService.h"

namespace platform {

class QtExitService : public ExitService {
  public:
    [[noreturn]] void exitNow(int code) override;
    void requestQuit(int code = 0) override;
};

} // namespace platform
