// Trial loop of the punctured-code detectors: arrangements x phases through a Viterbi pass each.
#pragma once

#include "Arrangement.h"
#include "PuncturedLayout.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

struct TPuncturedCode {
    const TPuncturedLayout& Layout;
    int32_t Threshold; // accepted when the least metric is below it
    int Phases;        // first group at symbol s = 0 .. Phases-1 (one later with a delayed stream)
};

// Runs the rounds in order; within a round, for each phase s ascending, every arrangement in turn. Returns
// the Result of the first accepted arrangement, 0 when none is or when the working streams cannot be
// allocated. A trial that would need a symbol at or past N is not accepted.
int32_t SearchPunctured(const TPuncturedCode& code,
                        std::initializer_list<std::span<const TArrangement>> rounds, const uint8_t* A,
                        const uint8_t* B, std::size_t N);
