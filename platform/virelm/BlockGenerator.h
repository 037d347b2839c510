// Content of the simulated board's blocks: a pure function of a stream's settings snapshot and
// the block number (counted from 0 at every DMA start). Block b of a stream continues the
// stream exactly where block b - 1 ended (symbols, samples, bits), whatever the block size.
#pragma once

#include <cstdint>

#include "StreamSettings.h"
#include "platform/virelm/virelm.h"

namespace virelm::sim {

class VIRELM_API BlockGenerator {
  public:
    // Fills size bytes at dst with block `block` of a stream of these settings.
    static void Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst, std::uint32_t size);
};

} // namespace virelm::sim
