// The fixed chain of code detectors for each modulation and the report text
// it produces.
#pragma once

#include "DetectorSet.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Runs the detectors of the type (0 QPSK, 1 OQPSK, 2 BPSK, 3 8PSK, 4 16QAM)
// in order on the hard-decision streams A and B (N symbols each) until one
// finds its code, and returns the report as UTF-8 text with "\n" line feeds:
// the found code's lines, nothing when the step has no text for the result,
// or "\nПУ код не определен\n" when no detector finds its code.
std::string RunDetectorChain(const uint8_t* A, const uint8_t* B, std::size_t N, int32_t type, int32_t SIZE,
                             const TDetectorSet& detectors = DefaultDetectors());
