// ProcessLauncher for tests: records every call and answers with a scripted result instead of
// starting anything. Thread-safe.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ProcessLauncher.h"

namespace platform {

class ProcessLauncherRecorder : public ProcessLauncher {
  public:
    enum class CallKind { RunAndWait, StartDetached, OpenDocument };
    struct Call {
        CallKind kind;
        std::string program; // the document's path for OpenDocument
        std::vector<std::string> args;
    };

    LaunchResult runAndWait(const std::string& program, const std::vector<std::string>& args,
                            std::stop_token stop = {}) override;
    LaunchResult startDetached(const std::string& program, const std::vector<std::string>& args) override;
    LaunchResult openDocument(const std::string& path) override;

    // Results handed out by the next calls, in order; when none is queued a call answers
    // started = true, exitCode = 0.
    void queueResult(const LaunchResult& result);
    // Runs inside runAndWait before it answers (e.g. writes the report file the analyser would
    // write). Receives the call.
    void setOnRun(std::function<void(const Call&)> action);

    std::vector<Call> calls() const;
    void clear();

  private:
    LaunchResult next(const Call& call);
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::deque<LaunchResult> results_;
    std::function<void(const Call&)> onRun_;
};

} // namespace platform
