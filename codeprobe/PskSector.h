// 45-degree sector of an 8PSK decision cell, found with integer comparisons only.
#pragma once

#include <cstdint>

// l and h are twice the cell centre's coordinates (odd, so never on an axis). The angle of (l, h) is
// measured counter-clockwise from the positive l axis towards the positive h axis; sector k covers
// k*45 degrees up to but not including (k+1)*45, so a cell on a diagonal (|l| == |h|) belongs to the
// sector that begins there.
constexpr int PskSector(int32_t l, int32_t h) {
    const int32_t al = l < 0 ? -l : l;
    const int32_t ah = h < 0 ? -h : h;
    if (h > 0) {
        if (l > 0)
            return ah < al ? 0 : 1;
        return ah > al ? 2 : 3;
    }
    if (l < 0)
        return ah < al ? 4 : 5;
    return ah > al ? 6 : 7;
}

// Twice the centre of the cell of a `bits`-bit two's-complement decision value v: 2*(v as signed) + 1.
constexpr int32_t CellCentre2(uint32_t v, int bits) {
    const int32_t half = 1 << (bits - 1);
    const int32_t s =
        static_cast<int32_t>(v) >= half ? static_cast<int32_t>(v) - 2 * half : static_cast<int32_t>(v);
    return 2 * s + 1;
}
