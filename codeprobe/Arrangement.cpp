/*
 * Holds the fixed hypothesis tables that SyndromeHypotheses hands to the syndrome detectors. QPSK
 * gets four pairings of streams A and B; OQPSK gets eight, four of which take B one symbol late.
 */
#include "Arrangement.h"

namespace {

constexpr TStreamRef kA{false, false, false};
constexpr TStreamRef kNotA{false, true, false};
constexpr TStreamRef kB{true, false, false};
constexpr TStreamRef kNotB{true, true, false};
constexpr TStreamRef kBLate{true, false, true};
constexpr TStreamRef kNotBLate{true, true, true};

constexpr TArrangement kQpsk[] = {
    {kA, kB, 1},    // H1
    {kNotB, kA, 1}, // H2
    {kB, kA, 3},    // H3
    {kNotA, kB, 3}, // H4
};

// H2 and H3 read B one symbol late here, where the QPSK table reads it on time.
constexpr TArrangement kOqpsk[] = {
    {kA, kB, 1},        // H1
    {kNotBLate, kA, 1}, // H2
    {kBLate, kA, 3},    // H3
    {kNotA, kB, 3},     // H4
    {kA, kBLate, 5},    // H5
    {kNotB, kA, 5},     // H6
    {kNotB, kNotA, 7},  // H7
    {kNotA, kBLate, 7}, // H8
};

} // namespace

std::span<const TArrangement> SyndromeHypotheses(int32_t type) {
    if (type == 0)
        return kQpsk;
    return kOqpsk;
}
