// Label tables of the 8PSK frame search: the 3-bit label of each decision cell.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t LabelTable8pskSize = 4096;
inline constexpr int LabelTables8psk = 16;

// Table r (0..15), indexed by (Hv << 6) | Lv with Hv, Lv the upper six bits of the 7-bit decisions.
// Tables 0..7 give sector k the Gray label G[(k + r) mod 8], tables 8..15 the conventional Gray label
// C[(k + r - 8) mod 8]. Built on first use.
const uint8_t* LabelTable8psk(int r);
