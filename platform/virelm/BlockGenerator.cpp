/*
 * Routes each stream kind to the writer that produces its block content, passing the settings,
 * block number, destination and size through unchanged to DemodBlockWriter, IqBlockWriter or
 * WidebandGenerator.
 */
#include "BlockGenerator.h"

#include <cstring>

#include "DemodBlockWriter.h"
#include "IqBlockWriter.h"
#include "WidebandGenerator.h"

namespace virelm::sim {

void BlockGenerator::Fill(const StreamSettings& s, std::uint64_t block, std::uint8_t* dst,
                          std::uint32_t size) {
    switch (s.kind) {
    case StreamKind::DemodSoft:
    case StreamKind::DemodPacked:
    case StreamKind::DecoderOut:
    case StreamKind::DemodIq8:
    case StreamKind::DemodZero:
        DemodBlockWriter::Fill(s, block, dst, size);
        return;
    case StreamKind::IqSymbols:
    case StreamKind::IqBaseband:
        IqBlockWriter::Fill(s, block, dst, size);
        return;
    case StreamKind::IqWideband:
        WidebandGenerator::Fill(s, block, dst, size);
        return;
    case StreamKind::Idle:
        break;
    }
    // Idle streams, and any kind value the switch does not name, get an all-zero block.
    std::memset(dst, 0, size);
}

} // namespace virelm::sim
