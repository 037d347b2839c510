/*
 * Gives each run of the program its own temporary folder and runs the program there. The
 * constructor copies the executable and links the rest of the built folder, and the destructor
 * removes it all. Start builds the command line and the environment and spawns the process with
 * its output going to files in the folder. Wait then waits for that process, ending it if it runs
 * too long, and reads those files back. Run is Start followed by Wait.
 */
#include "ProgramFolder.h"
#include "ChildProcess.h"
#include "ScratchDir.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// Keeps the message-box lines of standard error, in their order, and drops every other line.
std::string TRunResult::Boxes() const {
    std::string boxes;
    std::istringstream in(Err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[error] ", 0) == 0 || line.rfind("[warning] ", 0) == 0 ||
            line.rfind("[info] ", 0) == 0)
            boxes += line + "\n";
    return boxes;
}

fs::path BuiltProgramFolder() {
    return VIRELM_BIN_DIR;
}

// Only the executable is copied, so its own folder is the private one. Config.ini is left out, and
// so is Firmware when `firmware` is false. Data is made fresh and empty.
TProgramFolder::TProgramFolder(bool firmware) {
    std::string pattern = (fs::temp_directory_path() / ("virelmm-e2e-" + testsupport::TestFileTag() + "-" +
                                                        std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
    // mkdtemp replaces the trailing XXXXXX of `pattern` in place, and that result becomes the
    // path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    const fs::path bin = BuiltProgramFolder();
    fs::copy_file(bin / "VIRELMM", path_ / "VIRELMM");
    for (const fs::directory_entry& entry : fs::directory_iterator(bin)) {
        const std::string name = entry.path().filename().string();
        if (name == "VIRELMM" || name == "Config.ini" || name == "Data" || (name == "Firmware" && !firmware))
            continue;
        fs::create_symlink(entry.path(), path_ / name);
    }
    fs::create_directory(path_ / "Data");
}

TProgramFolder::~TProgramFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> TProgramFolder::CallLog() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadAll(path_ / "calls.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TRunResult TProgramFolder::Run(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env, int closeMs,
                               int timeoutSec) const {
    return Wait(Start(args, env, closeMs), timeoutSec);
}

pid_t TProgramFolder::Start(const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env, int closeMs,
                            const std::string& platform) const {
    std::vector<std::string> argv = {(path_ / "VIRELMM").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("-platform");
    argv.push_back(platform);
    std::map<std::string, std::string> vars;
    // Inherited VIRELM_ variables are dropped so the caller's own hooks never leak in. `env` is
    // applied last and overrides the defaults, for example VIRELM_TEST_MESSAGES set to an empty
    // text.
    for (const auto& [key, value] : CurrentEnvironment())
        if (key.rfind("VIRELM_", 0) != 0)
            vars[key] = value;
    vars["VIRELM_CALL_LOG"] = (path_ / "calls.log").string();
    vars["VIRELM_TEST_MESSAGES"] = "stderr";
    if (closeMs >= 0)
        vars["VIRELM_TEST_CLOSE_MS"] = std::to_string(closeMs);
    for (const auto& [key, value] : env)
        vars[key] = value;
    return SpawnProcess(argv, vars, path_ / "stdout.txt", path_ / "stderr.txt");
}

TRunResult TProgramFolder::Wait(pid_t pid, int timeoutSec) const {
    const fs::path out = path_ / "stdout.txt";
    const fs::path err = path_ / "stderr.txt";
    TRunResult result;
    // A watchdog ends a run that hangs.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // The watchdog sleeps until `done` or the timeout. On timeout it marks the result and kills
    // the process, which lets waitpid return.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::seconds(timeoutSec), [&] { return done; })) {
            result.TimedOut = true;
            kill(pid, SIGKILL);
        }
    });
    int status = 0;
    // Retries waitpid when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    // The join comes before reading result.TimedOut, which the watchdog thread may write.
    watchdog.join();
    // ExitCode stays -1 when the run timed out or ended by a signal.
    if (!result.TimedOut && WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    result.Out = ReadAll(out);
    result.Err = ReadAll(err);
    return result;
}
