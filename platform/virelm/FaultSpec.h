// One injected fault: calls of the named driver function fail with a code and a text.
#pragma once

#include <cstdint>
#include <string>

namespace virelm::sim {

struct FaultSpec {
    std::string call;        // driver function name, e.g. "FPGALoad"
    std::int32_t code = 10;  // result code returned (VIRELM_E_DEVICE by default); never 0
    std::string text;        // GetErrorMessage text; empty: a text naming the call
    std::uint32_t skip = 0;  // calls that still succeed before the first failure
    std::int32_t times = -1; // failures to give, then the fault is spent; -1: every call
    std::string argument;    // non-empty: only calls whose first text argument equals it
};

} // namespace virelm::sim
