// The analyser's run: command line, input, hard decisions, detector chain, report.
#pragma once

#include "DetectorSet.h"

#include <cstddef>

// How a run gets its buffers and detectors; tests put their own in.
struct TCodeprobeHooks {
    // Zero-filled memory of the given size, nullptr when there is none; freed with std::free.
    void* (*Allocate)(std::size_t bytes) = nullptr; // nullptr: std::calloc
    const TDetectorSet* Detectors = nullptr;        // nullptr: DefaultDetectors()
};

// Runs `codeprobe FILE_IN type FILE_OUT SIZE` (argv[0] is the program) to the
// end: console messages for argument and memory errors, the report file for
// every analysis outcome. Returns the exit code, which is always 0.
int CodeprobeMain(int argc, const char* const* argv, const TCodeprobeHooks& hooks = {});
