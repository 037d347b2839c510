// Loader of the two multiplicative descramblers (behind the FEC decoder in the decoder FPGA,
// behind the Reed-Solomon decoder in the Reed-Solomon FPGA) with the differential decoder and the
// inverter of the same stage. Plain C++; main thread, with the board's data streams stopped.
#pragma once

#include <cstdint>

class TVirelHWClass;

// Control word, index and data register of one descrambler (32-bit words by index).
struct TDescrmblRegisters {
    std::uint32_t Control;
    std::uint32_t Index;
    std::uint32_t Data;
};

inline constexpr TDescrmblRegisters DECDescrmblRegisters{520, 522, 523}; // decoder FPGA
inline constexpr TDescrmblRegisters RSDescrmblRegisters{648, 650, 651};  // Reed-Solomon FPGA

// What one descrambler stage is to do.
struct TDescrmblSettings {
    bool On = false;           // descrambler on
    std::uint8_t Kind = 0;     // 0 V.35 family, 1 "3.20C", 2 non-standard
    std::uint8_t V35Kind = 0;  // 0 "IESS", 1 "V.35"
    std::uint32_t Polynom = 0; // non-standard polynomial word
    std::uint8_t Diff = 0;     // differential decoder, 1 = on
    std::uint8_t Invertor = 0; // inverter, 1 = on
};

// Control word: bit 0 inverter, bit 1 differential decoder (each only for a flag of exactly 1),
// bits 2-3 the kind code (0 off, 1 V.35 family, 2 "3.20C", 3 non-standard; an unknown kind is off),
// bit 7 the V.35 variant (only with the V.35 family; a variant other than 0/1 leaves it 0).
std::uint32_t DescrmblControlWord(const TDescrmblSettings& Settings);

// Writes the stage: for the non-standard kind (on) the four polynomial bytes first, index k then
// the polynomial shifted right by 8·k bits (whole word), k = 0..3; the control word last.
// Without a board nothing is written. Never throws.
void LoadDescrmblStage(TVirelHWClass& Board, const TDescrmblRegisters& Registers,
                       const TDescrmblSettings& Settings) noexcept;
