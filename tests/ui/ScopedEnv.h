// An environment variable set for the life of the object (a board setting of the simulated
// board, read when the test starts the program); the previous value comes back at the end.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class TScopedEnv {
  public:
    // An empty value unsets the variable.
    TScopedEnv(const char* name, const std::string& value) : Name(name) {
        if (const char* old = std::getenv(name))
            Old = old;
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    }
    ~TScopedEnv() {
        if (Old)
            setenv(Name, Old->c_str(), 1);
        else
            unsetenv(Name);
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

  private:
    const char* Name;
    std::optional<std::string> Old;
};
