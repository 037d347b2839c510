// Runs a built program as a child process and collects what it prints.
#pragma once

#include <string>
#include <vector>

struct TProgramResult {
    int ExitCode = -1; // -1 when it did not end normally
    std::string Stdout;
};

// Runs program with the arguments (no shell), waits for it and returns its
// exit code and standard output. With limitSeconds, a program still running
// then is ended by SIGALRM (ExitCode -1).
TProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          unsigned limitSeconds = 0);
