#include "ProgramFolder.h"
#include "ScratchDir.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

extern char** environ;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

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

TProgramFolder::TProgramFolder(bool firmware) {
    std::string pattern = (fs::temp_directory_path() / ("virelmm-e2e-" + testsupport::TestFileTag() + "-" +
                                                        std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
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
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos && entry.rfind("VIRELM_", 0) != 0)
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    vars["VIRELM_CALL_LOG"] = (path_ / "calls.log").string();
    vars["VIRELM_TEST_MESSAGES"] = "stderr";
    if (closeMs >= 0)
        vars["VIRELM_TEST_CLOSE_MS"] = std::to_string(closeMs);
    for (const auto& [key, value] : env)
        vars[key] = value;
    std::vector<std::string> envText;
    for (const auto& [key, value] : vars)
        envText.push_back(key + "=" + value);

    const fs::path out = path_ / "stdout.txt";
    const fs::path err = path_ / "stderr.txt";
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        std::vector<char*> cargv, cenv;
        for (std::string& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        for (std::string& e : envText)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int r = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, STDOUT_FILENO);
        dup2(r, STDERR_FILENO);
        execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    return pid;
}

TRunResult TProgramFolder::Wait(pid_t pid, int timeoutSec) const {
    const fs::path out = path_ / "stdout.txt";
    const fs::path err = path_ / "stderr.txt";
    TRunResult result;
    // A watchdog ends a run that hangs.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::seconds(timeoutSec), [&] { return done; })) {
            result.TimedOut = true;
            kill(pid, SIGKILL);
        }
    });
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    if (!result.TimedOut && WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    result.Out = ReadAll(out);
    result.Err = ReadAll(err);
    return result;
}
