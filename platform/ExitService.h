// Ending the program.
#pragma once

namespace platform {

class ExitService {
  public:
    virtual ~ExitService() = default;

    // Ends the process at once with the exit code: no shutdown sequence, nothing saved.
    // The program's implementation never returns; a test recorder returns, so a caller returns
    // right after this call. Any thread.
    virtual void exitNow(int code) = 0;

    // Asks the application to end: the message loop ends after the current handler has
    // returned (also when asked before the loop has started). Main thread.
    virtual void requestQuit(int code = 0) = 0;
};

} // namespace platform
