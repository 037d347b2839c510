/*
 * Gives the byte rate of each stream kind from the symbol clock; StreamEngine caps it at the bus
 * rate to pace blocks.
 */
#include "StreamSettings.h"

#include "Constellation.h"

namespace virelm::sim {

double StreamByteRate(const StreamSettings& s) {
    const double c = s.clockHz;
    // Zero items per word counts as one, so the packed rate never divides by zero. For example, 8
    // items per word at 1 MHz gives 500000 B/s.
    const double items = s.itemsPerWord == 0 ? 1.0 : static_cast<double>(s.itemsPerWord);
    switch (s.kind) {
    case StreamKind::Idle:
        return 0;
    case StreamKind::DemodSoft:
        return 2 * c;
    case StreamKind::DemodPacked:
    case StreamKind::DemodZero:
        return 4 * c / items;
    case StreamKind::DecoderOut:
        // At 2 bits per symbol, rate 1/2 and 1 MHz, this gives 125000 B/s.
        return c * Constellation::Of(s.modulation).bitsPerSymbol() * s.codeRate / 8;
    case StreamKind::DemodIq8:
        return 4 * c;
    case StreamKind::IqSymbols:
    case StreamKind::IqBaseband:
        return 8 * c;
    case StreamKind::IqWideband:
        // Tied to the ADC rate, 2 bytes per sample, not to the symbol clock.
        return 2 * kAdcRate;
    }
    return 0;
}

} // namespace virelm::sim
