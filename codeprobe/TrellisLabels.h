// Label tables of the rate-2/3 trellis-coded 8PSK: the coded label pair of each decision cell.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t TrellisLabelTableSize = 16384;

// Table 1 or 2, indexed by (H << 7) | L with H and L 7-bit 8PSK decision values; each entry is a label
// 0..3 (bit 0 to X, bit 1 to Y). Table 2 is table 1 turned by one sector. Built on first use.
const uint8_t* TrellisLabelTable(int table);
