// The driver's block table: 68 descriptors (four per stream) and their data areas, each
// VIRELM_BLOCK_CAPACITY bytes. Descriptors and data stay at the same addresses for the table's
// life. The program writes the Size fields while DMA is stopped; Load takes them over.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/virelm/virelm.h"

namespace virelm::sim {

class BlockTable {
  public:
    BlockTable();
    BlockTable(const BlockTable&) = delete;
    BlockTable& operator=(const BlockTable&) = delete;

    // Fills the header the program keeps (MasterGetBuffers).
    void FillHeader(TMapMemData& header) const;
    // Checks the header and the descriptors and takes over their sizes (MasterLoad). Throws
    // DriverError when the header is not this table's, a size lies outside 1..capacity or a data
    // address was changed.
    void Load(const TMapMemData& header);
    bool loaded() const { return loaded_; }
    // A device opened again: sizes back to the capacity, nothing loaded; addresses unchanged.
    void reopen();

    // Size taken over by the last Load (0 before it), and the data area of descriptor i.
    std::uint32_t loadedSize(unsigned i) const { return sizes_[i]; }
    std::uint8_t* data(unsigned i) const {
        return pool_.get() + static_cast<size_t>(i) * VIRELM_BLOCK_CAPACITY;
    }
    BlockDescriptor* descriptors() { return descriptors_.data(); }

  private:
    std::array<BlockDescriptor, VIRELM_BLOCKS> descriptors_{};
    std::unique_ptr<std::uint8_t[]> pool_;
    std::array<std::uint32_t, VIRELM_BLOCKS> sizes_{};
    bool loaded_ = false;
};

} // namespace virelm::sim
