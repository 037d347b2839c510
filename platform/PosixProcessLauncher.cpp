#include "PosixProcessLauncher.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

std::string SystemText(int error) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

// Starts the child; returns 0 with *pid set, or the error number.
int Spawn(const std::string& program, const std::vector<std::string>& args, bool ownSession, pid_t* pid) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (int e = posix_spawn_file_actions_init(&actions))
        return e;
    if (int e = posix_spawnattr_init(&attr)) {
        posix_spawn_file_actions_destroy(&actions);
        return e;
    }
    int error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // No inherited files besides stdin, stdout and stderr.
    if (!error)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    // The child starts with the default signal dispositions and an empty signal mask.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownSession)
        flags |= POSIX_SPAWN_SETSID;
    if (!error)
        error = posix_spawnattr_setsigdefault(&attr, &all);
    if (!error)
        error = posix_spawnattr_setsigmask(&attr, &none);
    if (!error)
        error = posix_spawnattr_setflags(&attr, flags);
    if (!error)
        error = posix_spawnp(pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return ExitCodeOf(status);
}

// Starts the child; fills result.started or result.errorText.
bool Start(const std::string& program, const std::vector<std::string>& args, bool ownSession,
           LaunchResult& result, pid_t& pid) {
    const int error = program.empty() ? ENOENT : Spawn(program, args, ownSession, &pid);
    if (error)
        result.errorText = SystemText(error);
    result.started = error == 0;
    return result.started;
}

} // namespace

LaunchResult PosixProcessLauncher::runAndWait(const std::string& program,
                                              const std::vector<std::string>& args, std::stop_token stop) {
    LaunchResult result;
    pid_t pid = 0;
    if (!Start(program, args, false, result, pid))
        return result;
    if (!stop.stop_possible()) {
        result.exitCode = WaitFor(pid);
        return result;
    }

    // A watcher thread blocks until the child has ended without reaping it, so the pid stays
    // the child's until this thread reaps it; this thread sleeps until the child ended or a
    // stop was requested.
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    std::thread watcher([&] {
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    });
    {
        std::stop_callback onStop(stop, [&] {
            std::lock_guard lock(mutex);
            changed.notify_all();
        });
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ended || stop.stop_requested(); });
        if (!ended) {
            kill(pid, SIGKILL);
            result.stopped = true;
        }
    }
    watcher.join();
    result.exitCode = WaitFor(pid);
    return result;
}

LaunchResult PosixProcessLauncher::startDetached(const std::string& program,
                                                 const std::vector<std::string>& args) {
    LaunchResult result;
    pid_t pid = 0;
    if (!Start(program, args, true, result, pid))
        return result;
    // Reap the child whenever it ends, so it leaves no zombie behind.
    std::thread([pid] { WaitFor(pid); }).detach();
    return result;
}

LaunchResult PosixProcessLauncher::openDocument(const std::string& path) {
    if (access(path.c_str(), F_OK) != 0) {
        LaunchResult result;
        result.errorText = SystemText(errno);
        return result;
    }
    return startDetached("xdg-open", {path});
}

} // namespace platform
