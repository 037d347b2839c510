// Label maps of the 16QAM frame search: the EN 300 744 map and the map reported as "COMTECH AHA".
#pragma once

#include <cstdint>

// Four tables per map, indexed by (H << 2) | L with H, L the 2-bit decisions (levels +1, +3, -3, -1 for
// 0..3; L horizontal, H vertical); table r is table 0 applied to the point turned by r * 90 degrees
// counter-clockwise. Each entry is a 4-bit label, sent most significant bit first.
inline constexpr uint8_t Qam16MapEn300744[4][16] = {
    {3, 1, 9, 11, 2, 0, 8, 10, 6, 4, 12, 14, 7, 5, 13, 15},
    {11, 10, 14, 15, 9, 8, 12, 13, 1, 0, 4, 5, 3, 2, 6, 7},
    {15, 13, 5, 7, 14, 12, 4, 6, 10, 8, 0, 2, 11, 9, 1, 3},
    {7, 6, 2, 3, 5, 4, 0, 1, 13, 12, 8, 9, 15, 14, 10, 11},
};

inline constexpr uint8_t Qam16MapAha[4][16] = {
    {15, 14, 12, 13, 11, 10, 8, 9, 3, 2, 0, 1, 7, 6, 4, 5},
    {13, 9, 1, 5, 12, 8, 0, 4, 14, 10, 2, 6, 15, 11, 3, 7},
    {5, 4, 6, 7, 1, 0, 2, 3, 9, 8, 10, 11, 13, 12, 14, 15},
    {7, 3, 11, 15, 6, 2, 10, 14, 4, 0, 8, 12, 5, 1, 9, 13},
};
