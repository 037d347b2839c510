// Child processes of the end-to-end tests: started with an environment of their own and their
// output in files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// This process's environment, by name.
std::map<std::string, std::string> CurrentEnvironment();

// Starts argv[0] (a path) with `argv` and exactly the environment `env`; standard input reads
// nothing, standard output goes to `out` and standard error to `err` (both emptied first; one
// file when they are the same); `passFd` >= 0 is handed to the child as descriptor 3. Returns
// the process id; the caller waits for it. The child gets SIGTERM when this process ends first.
pid_t SpawnProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   const std::filesystem::path& out, const std::filesystem::path& err, int passFd = -1);

// The whole content of `file` (empty when there is none).
std::string ReadAll(const std::filesystem::path& file);
