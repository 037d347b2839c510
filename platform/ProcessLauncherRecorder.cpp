/*
 * Records each launcher call and answers from a queue of scripted results, or with started and
 * exit code 0 when the queue is empty. All three entry points go through next, which appends the
 * call and takes the answer under one mutex. runAndWait also runs the onRun action, but only when
 * its answer says started.
 */
#include "ProcessLauncherRecorder.h"

namespace platform {

LaunchResult ProcessLauncherRecorder::runAndWait(const std::string& program,
                                                 const std::vector<std::string>& args, std::stop_token) {
    Call call{CallKind::RunAndWait, program, args};
    std::function<void(const Call&)> action;
    {
        std::lock_guard lock(mutex_);
        // The action is copied under the lock and called after it is released, so it can call back
        // into the recorder, e.g. calls(), without deadlocking on the non-recursive mutex.
        action = onRun_;
    }
    // The call is recorded before the action runs, so the action already sees it in calls().
    LaunchResult result = next(call);
    if (result.started && action)
        action(call);
    return result;
}

LaunchResult ProcessLauncherRecorder::startDetached(const std::string& program,
                                                    const std::vector<std::string>& args) {
    return next({CallKind::StartDetached, program, args});
}

LaunchResult ProcessLauncherRecorder::openDocument(const std::string& path) {
    return next({CallKind::OpenDocument, path, {}});
}

void ProcessLauncherRecorder::queueResult(const LaunchResult& result) {
    std::lock_guard lock(mutex_);
    results_.push_back(result);
}

void ProcessLauncherRecorder::setOnRun(std::function<void(const Call&)> action) {
    std::lock_guard lock(mutex_);
    onRun_ = std::move(action);
}

std::vector<ProcessLauncherRecorder::Call> ProcessLauncherRecorder::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void ProcessLauncherRecorder::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    results_.clear();
}

LaunchResult ProcessLauncherRecorder::next(const Call& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    if (results_.empty()) {
        LaunchResult ok;
        ok.started = true;
        ok.exitCode = 0;
        return ok;
    }
    LaunchResult result = results_.front();
    results_.pop_front();
    return result;
}

} // namespace platform
