// Counters of one stream of the simulated board.
#pragma once

#include <cstdint>

namespace virelm::sim {

struct StreamStats {
    std::uint64_t blocks = 0;   // blocks completed and signalled since the device was opened
    std::uint64_t overruns = 0; // blocks whose slot was refilled before their reader handed them back
    std::uint64_t ring = 0;     // number of the next block since the last DMA start
    std::uint64_t pending = 0;  // signals of the stream event not yet taken by a reader
    bool running = false;       // the stream produces blocks now (DMA on, enabled, armed)
    double periodSeconds = 0;   // time one block takes at the current settings and speed
};

} // namespace virelm::sim
