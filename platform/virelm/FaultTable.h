// Injected faults of the simulated driver. Not thread-safe: the driver lock is held.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FaultSpec.h"

namespace virelm::sim {

class FaultTable {
  public:
    void add(FaultSpec fault);
    void clear() { faults_.clear(); }
    // The fault that makes this call fail, if any (counts the call against skips and times).
    // argument: the call's first text argument, or empty.
    std::optional<FaultSpec> match(const std::string& call, const std::string& argument);

  private:
    std::vector<FaultSpec> faults_;
};

} // namespace virelm::sim
