// A private program folder for one run of VIRELMM: a copy of the executable (its folder is the
// program's ExePath) beside links to the built libraries and data folders, so that runs never
// share a "Config.ini".
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

struct TRunResult {
    int ExitCode = -1; // the process's exit code; -1 when it did not end normally
    bool TimedOut = false;
    std::string Out; // standard output
    std::string Err; // standard error

    // The message boxes the run showed (lines "[error] ...", "[warning] ...", "[info] ..." of
    // standard error, each with its line break), without the platform's own diagnostics.
    std::string Boxes() const;
};

class TProgramFolder {
  public:
    // Lays out the folder below the system's temporary folder; `firmware` false leaves out the
    // Firmware folder (the test builds its own).
    explicit TProgramFolder(bool firmware = true);
    ~TProgramFolder();
    TProgramFolder(const TProgramFolder&) = delete;
    TProgramFolder& operator=(const TProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path File(const std::string& relative) const { return path_ / relative; }
    // The lines the simulated driver logged (one per driver call), empty before a run.
    std::vector<std::string> CallLog() const;

    // Runs the program with the arguments and, on top of the test's environment, `env`
    // (the driver's call log and the test hooks for messages and closing are set here).
    // closeMs >= 0: the main window is closed that long after start-up.
    TRunResult Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                   int closeMs = 300, int timeoutSec = 120) const;
    // Starts the program as Run does, on Qt's platform `platform`, and returns its process id
    // without waiting; Wait collects it.
    pid_t Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                int closeMs = 300, const std::string& platform = "offscreen") const;
    // Waits for a started program (ended with SIGKILL after `timeoutSec`) and collects its output.
    TRunResult Wait(pid_t pid, int timeoutSec = 120) const;

  private:
    std::filesystem::path path_;
};

// The built program folder (build/bin).
std::filesystem::path BuiltProgramFolder();
