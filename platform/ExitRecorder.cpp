/*
 * Records the exit and quit codes under one mutex. Only the first code of each kind is kept until
 * clear empties both.
 */
#include "ExitRecorder.h"

namespace platform {

void ExitRecorder::exitNow(int code) {
    std::lock_guard lock(mutex_);
    // A later code never replaces the first one.
    if (!exitCode_)
        exitCode_ = code;
}

void ExitRecorder::requestQuit(int code) {
    std::lock_guard lock(mutex_);
    if (!quitCode_)
        quitCode_ = code;
}

std::optional<int> ExitRecorder::exitCode() const {
    std::lock_guard lock(mutex_);
    return exitCode_;
}

std::optional<int> ExitRecorder::quitCode() const {
    std::lock_guard lock(mutex_);
    return quitCode_;
}

void ExitRecorder::clear() {
    std::lock_guard lock(mutex_);
    exitCode_.reset();
    quitCode_.reset();
}

} // namespace platform
