// Word indices of the demodulator block's registers; per-channel registers sit at base + channel.
// The byte address handed to the driver is index x 4.
#pragma once

#include <cstddef>
#include <cstdint>

namespace demodreg {

constexpr std::uint32_t RegARU1 = 0x080;          // first gain control
constexpr std::uint32_t RegPack = 0x081;          // pack table words
constexpr std::uint32_t RegCarrier = 0x090;       // carrier oscillator word
constexpr std::uint32_t RegClockMeas = 0x0A0;     // read: clock measurement
constexpr std::uint32_t RegDiap = 0x0B0;          // clock-path range code
constexpr std::uint32_t RegClock = 0x0C0;         // clock oscillator word and ratio
constexpr std::uint32_t RegFilter = 0x0D0;        // receive filter coefficients
constexpr std::uint32_t RegGainLevel = 0x0E0;     // read: gain levels
constexpr std::uint32_t RegDecim = 0x0F0;         // decimation shift and factor
constexpr std::uint32_t RegStatus = 0x100;        // read: lock bits, ADC level, first gain code
constexpr std::uint32_t RegARU2Threshold = 0x110; // second gain control: threshold, limit
constexpr std::uint32_t RegARU2Gain = 0x120;      // second gain control: manual gain, time constants
constexpr std::uint32_t RegMode = 0x130;          // write: mode word; read: carrier measurement
constexpr std::uint32_t RegIQ = 0x160;            // IQ stream control
constexpr std::uint32_t RegOutput = 0x170;        // output stream control

// Words of one pack table, streamed to RegPack.
constexpr std::size_t PackTableWords = 256;

} // namespace demodreg
