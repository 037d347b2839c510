// Least path metric of a 64-state hard-decision Viterbi pass over the 171/133 code with erasures.
#pragma once

#include <cstddef>
#include <cstdint>

// Trellis steps of one pass; every stream handed to ViterbiMinMetric holds at least this many bytes.
inline constexpr std::size_t ViterbiSteps = 8192;

// a + c when a + c is less than b + d, else b + d (a tie takes the second path). ViterbiMinMetric applies
// this selection to all 64 states of a step at once, on 16-bit metrics.
int32_t AddCompareSelect(int32_t a, int32_t b, uint8_t c, uint8_t d);

// Runs ViterbiSteps steps from all-equal start metrics and returns the least final metric: the number of
// transmitted bits that disagree with the best code path. X is compared with the 133 output (taps 0x5B),
// Y with the 171 output (taps 0x79); MX, MY are 1 where the bit was transmitted, 0 where punctured.
// W00, W10, W01, W11 receive, per step, the branch metric of the labels (e1, e2) = (0,0), (1,0), (0,1),
// (1,1). Every stream holds 0 or 1 per byte.
int32_t ViterbiMinMetric(const uint8_t* X, const uint8_t* Y, const uint8_t* MX, const uint8_t* MY,
                         uint8_t* W00, uint8_t* W10, uint8_t* W01, uint8_t* W11);
