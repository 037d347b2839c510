/*
 * exitNow flushes stdio itself because _exit skips atexit handlers and static destructors.
 */
#include "ProcessExitService.h"

#include <cstdio>
#include <unistd.h>

namespace platform {

void ProcessExitService::exitNow(int code) {
    std::fflush(nullptr);
    _exit(code);
}

void ProcessExitService::requestQuit(int code) {
    // The code is stored before the flag, so a reader that sees quitRequested() true also reads
    // this code.
    quitCode_.store(code);
    quitRequested_.store(true);
}

} // namespace platform
