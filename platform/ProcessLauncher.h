// Starting other programs: the analysers, the operator's viewers, the frame tool, and opening
// a file with the desktop's default application.
//
// A program is started from its path and an argument vector, never through a shell: every
// argument reaches the program verbatim (blanks and quotes included). The child inherits the
// environment and the current folder, no open files besides stdout and stderr, and its stdin is
// /dev/null.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

namespace platform {

struct LaunchResult {
    bool started = false;  // the program was started
    bool stopped = false;  // runAndWait: the stop request ended the child
    int exitCode = -1;     // runAndWait: the child's exit code (128 + signal when killed)
    std::string errorText; // the system's text when the start failed (UTF-8), else empty
};

class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;

    // Starts program with args (args excludes the program itself) and waits until it ends.
    // A stop request on `stop` kills the child and returns with stopped = true.
    // Blocks the calling thread; any thread.
    virtual LaunchResult runAndWait(const std::string& program, const std::vector<std::string>& args,
                                    std::stop_token stop = {}) = 0;

    // Starts program with args and returns at once; the child runs on by itself.
    // Any thread.
    virtual LaunchResult startDetached(const std::string& program, const std::vector<std::string>& args) = 0;

    // Opens the file with the desktop's default application for it (the system text editor for
    // a text file). Does not wait. Main thread.
    virtual LaunchResult openDocument(const std::string& path) = 0;
};

} // namespace platform
