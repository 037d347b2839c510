/*
 * Reads this process's environment into a map, starts a child program with exactly the environment
 * it is given and its standard streams redirected to files, and reads a file back whole.
 * SpawnProcess builds every string and pointer array before fork(), so the child only opens files,
 * moves descriptors and calls execve. A child whose parent has already gone exits with status 127,
 * as it does when execve fails.
 */
#include "ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

extern char** environ;

std::map<std::string, std::string> CurrentEnvironment() {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        // An entry without '=' is skipped; a name that appears twice keeps its later value.
        if (eq != std::string::npos)
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return vars;
}

pid_t SpawnProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   const std::filesystem::path& out, const std::filesystem::path& err, int passFd) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> args = argv;
    std::vector<std::string> envText;
    for (const auto& [key, value] : env)
        envText.push_back(key + "=" + value);
    // The pointers are taken only after args and envText are complete, so no later growth of
    // either vector can move the strings they point into.
    std::vector<char*> cargv, cenv;
    for (std::string& a : args)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (std::string& e : envText)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const std::string outPath = out.string(), errPath = err.string();
    const bool oneFile = out == err;

    // Taken before fork() so the child can tell whether this process ended before the death signal
    // was armed.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A test that dies (a crash, CTest's time-out) takes its children along.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent is already gone, PR_SET_PDEATHSIG would never fire, so the child gives up
        // at once.
        if (getppid() != parent)
            _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // When both paths are equal, one descriptor serves both streams, so their output
        // interleaves in one file instead of two truncating opens overwriting each other.
        const int r = oneFile ? o : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, STDIN_FILENO);
        dup2(o, STDOUT_FILENO);
        dup2(r, STDERR_FILENO);
        if (passFd == 3)
            fcntl(3, F_SETFD, 0); // kept across exec
        else if (passFd >= 0)
            dup2(passFd, 3); // the copy is kept across exec
        // argv[0] is used as a path with no PATH search.
        execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    return pid;
}

// When the file cannot be opened, nothing is inserted and the result is empty.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
