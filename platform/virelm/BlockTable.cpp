/*
 * Builds the table once, with a zero-filled data pool and fixed descriptors, and hands its address
 * to the program through FillHeader. On Load it checks that the program kept the addresses and
 * wrote valid sizes before copying them. reopen returns the sizes to capacity between opens.
 */
#include "BlockTable.h"

#include <cstring>

#include "DriverError.h"

namespace virelm::sim {

BlockTable::BlockTable()
    : pool_(new std::uint8_t[static_cast<size_t>(VIRELM_BLOCKS) * VIRELM_BLOCK_CAPACITY]()) {
    for (unsigned i = 0; i < VIRELM_BLOCKS; ++i) {
        BlockDescriptor& d = descriptors_[i];
        d.Size = VIRELM_BLOCK_CAPACITY;
        d.Data = data(i);
        std::memset(d.Driver, 0, sizeof d.Driver);
        // Driver bytes 0 and 1 tag each descriptor with its stream and ring slot; with four blocks
        // per stream, descriptor 5 is stream 1, slot 1.
        d.Driver[0] = static_cast<std::uint8_t>(i / VIRELM_BLOCKS_PER_STREAM); // stream
        d.Driver[1] = static_cast<std::uint8_t>(i % VIRELM_BLOCKS_PER_STREAM); // ring slot
    }
}

void BlockTable::reopen() {
    for (BlockDescriptor& d : descriptors_)
        d.Size = VIRELM_BLOCK_CAPACITY;
    sizes_.fill(0);
    loaded_ = false;
}

void BlockTable::FillHeader(TMapMemData& header) const {
    header.Count = VIRELM_BLOCKS;
    header.Buffers = const_cast<BlockDescriptor*>(descriptors_.data());
    header.Reserved0 = 0;
    header.Reserved1 = 0;
}

void BlockTable::Load(const TMapMemData& header) {
    if (header.Buffers != descriptors_.data())
        throw DriverError(VIRELM_E_TABLE, "Таблица блоков не получена от драйвера (MasterGetBuffers)");
    // Sizes are checked into a local copy first, so a throw leaves the previous sizes_ and loaded_
    // as they were.
    std::array<std::uint32_t, VIRELM_BLOCKS> sizes{};
    for (unsigned i = 0; i < VIRELM_BLOCKS; ++i) {
        const BlockDescriptor& d = descriptors_[i];
        if (d.Data != data(i))
            throw DriverError(VIRELM_E_TABLE, "Изменён адрес данных блока " + std::to_string(i));
        if (d.Size == 0 || d.Size > VIRELM_BLOCK_CAPACITY)
            throw DriverError(VIRELM_E_TABLE,
                              "Неверный размер блока " + std::to_string(i) + ": " + std::to_string(d.Size));
        sizes[i] = d.Size;
    }
    sizes_ = sizes;
    loaded_ = true;
}

} // namespace virelm::sim
