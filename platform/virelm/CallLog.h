// The driver's record of what the program did: every call (name, device, arguments, result) and
// every register write that reached a board. Each keeps its newest entries up to a limit.
// Optionally every call is also appended to a text file. Not thread-safe: the driver lock is held.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace virelm::sim {

struct CallRecord {
    std::string name;      // driver function
    int device = -1;       // device index argument, -1 when the call has none
    std::string arguments; // the other arguments as text
    std::int32_t result = 0;
};

struct RegisterWrite {
    int device = 0;
    std::uint32_t index = 0; // register word index
    std::uint32_t value = 0;
};

class CallLog {
  public:
    static constexpr size_t kMaxCalls = 200000;
    static constexpr size_t kMaxWrites = 1000000;

    ~CallLog();

    void addCall(CallRecord record);
    void addWrite(const RegisterWrite& write);
    void clear();
    // Appends every later call to this file ("" = none).
    void setFile(const std::string& path);

    std::vector<CallRecord> calls() const { return {calls_.begin(), calls_.end()}; }
    std::vector<RegisterWrite> writes() const { return {writes_.begin(), writes_.end()}; }
    size_t count(const std::string& name) const;

  private:
    std::deque<CallRecord> calls_;
    std::deque<RegisterWrite> writes_;
    std::FILE* file_ = nullptr;
};

} // namespace virelm::sim
