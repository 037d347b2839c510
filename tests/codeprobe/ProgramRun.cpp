/*
 * Runs a program as a child process with fork and execv, with no shell. The child's standard
 * output goes into a pipe; the parent reads the pipe to end of file and then waits for the exit
 * status. An optional alarm ends a child that runs too long.
 */
#include "ProgramRun.h"

#include <sys/wait.h>
#include <unistd.h>

TProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          unsigned limitSeconds) {
    TProgramResult result;
    int fds[2];
    // If the pipe cannot be made, the default result is returned: ExitCode -1 and empty Stdout.
    if (pipe(fds) != 0)
        return result;
    std::vector<char*> argv;
    // execv takes non-const pointers; the strings outlive the call in both processes.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // A limit of 0 sets no alarm.
        alarm(limitSeconds); // kept across execv
        execv(program.c_str(), argv.data());
        // This is reached only if execv fails; _exit skips the parent's copied exit handlers and
        // stdio buffers.
        _exit(127);
    }
    // The write end must be closed here, or read never sees end of file.
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        result.Stdout.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // A failed fork (pid -1) or death by a signal leaves ExitCode at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    return result;
}
