/*
 * Allocates a zeroed word array two words past capacity/64 and clears it between builds.
 */
#include "BitStream.h"

#include <algorithm>
#include <new>

TBitStream::TBitStream(std::size_t capacity)
    : Data(new (std::nothrow) uint64_t[capacity / 64 + 2]()), Words(capacity / 64 + 2), Cap(capacity) {}

void TBitStream::Clear() {
    std::fill_n(Data.get(), Words, uint64_t{0});
    Bits = 0;
}
