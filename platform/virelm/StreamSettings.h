// What the content of one stream's blocks depends on. The simulated board takes a snapshot of
// these settings when it starts a block; the block is then a pure function of the snapshot and
// the block number (BlockGenerator), so a test can regenerate what a recording must contain.
#pragma once

#include <array>
#include <cstdint>

#include "TransmitChain.h"
#include "platform/virelm/virelm.h"

namespace virelm::sim {

// Board sampling rate of the ADC, Hz.
constexpr double kAdcRate = 186666667.0;

// Modulation of a channel, numbered as the program's modulation index.
enum class Modulation : std::uint8_t { Bpsk = 0, Qpsk = 1, Oqpsk = 2, Psk8 = 3, Qam16 = 4, Qam8 = 5 };

enum class StreamKind : std::uint8_t {
    Idle,        // nothing (a stream that does not run)
    DemodSoft,   // output type 7: two signed 8-bit samples per symbol, byte 2k = B (Q), 2k+1 = A (I)
    DemodPacked, // output types 0..6: hard-decision labels through the pack table, packed in words
    DecoderOut,  // output type 8: decoded data bits, most significant bit of each byte first
    DemodIq8,    // output type 10: one word per symbol: I, Q (signed bytes), channel, 0
    DemodZero,   // another output type: zero words
    IqSymbols,   // IQ format 0: two words per symbol (soft-symbol capture words)
    IqBaseband,  // IQ format 1: complex 16-bit baseband, two samples per symbol
    IqWideband,  // IQ format 2: real 16-bit ADC samples at kAdcRate
};

// One transmitted signal at the board's input: a channel's symbols, root-raised-cosine shaped.
struct InputSignal {
    std::uint32_t channel = 0; // whose symbols it carries
    Modulation modulation = Modulation::Qpsk;
    TxChain tx{};
    double adcHz = 0;   // centre in the ADC band, 0 .. kAdcRate (spectrum upright there)
    double clockHz = 0; // symbol rate, Hz
};

// Pack tables loaded through register $081: six tables (one per modulation) of 256 labels,
// indexed by the quantised soft symbol ((I >> 4) & 15) << 4 | ((Q >> 4) & 15); -1 = not loaded.
using PackTable = std::array<std::int16_t, 256>;

struct StreamSettings {
    StreamKind kind = StreamKind::Idle;
    std::uint32_t channel = 0; // channel whose signal the stream carries (0..15)
    Modulation modulation = Modulation::Qpsk;
    double clockHz = 0;             // symbol rate, Hz
    std::uint32_t dataType = 0;     // demodulator output type (0..15)
    std::uint32_t itemsPerWord = 1; // demodulator output: items per 32-bit word (1..32)
    PackTable packTable{};          // table of the channel's modulation (DemodPacked)
    bool decoderRunning = false;    // DecoderOut: a decoder image is loaded for this channel
    double codeRate = 0.5;          // DecoderOut: decoded bits per coded bit (Cod1 x Cod2)
    bool decoderGarbled = false;    // DecoderOut: the loaded chain does not undo the transmit chain
    TxChain tx{};                   // the channel's transmit chain
    double snrDb = 12.0;            // symbol energy to noise density
    double basebandOffsetHz = 0;    // IqBaseband: offset of the channel's own signal left in it
    std::uint64_t seed = 1;
    // IqBaseband and IqWideband: the signals at the board's input (InputSignals.h).
    std::uint32_t signalCount = 0;
    std::array<InputSignal, 16> inputs{};
    int ownSignal = -1;       // IqBaseband: index in inputs of the capture channel's own signal
    double oscillatorHz = 0;  // IqBaseband: the capture channel's oscillator in the ADC band, Hz
    double trackedHz = 0;     // IqBaseband: offset that the channel's carrier loop removes, Hz
};

// Bytes per second that a stream of these settings delivers (before the bus limit).
VIRELM_API double StreamByteRate(const StreamSettings& s);

} // namespace virelm::sim
