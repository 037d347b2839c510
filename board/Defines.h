// Program-wide values of the board subsystem.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/ExePath.h"
#include "platform/virelm/virelm.h" // TMapMemData, BlockDescriptor

// The program folder with a trailing '/': ExePath() + "Config.ini", ExePath() + "Firmware/...".
using platform::ExePath;

// Channels of the demodulator and streams of the block table.
constexpr int ChannelCount = 16;
constexpr int IQStream = 16; // stream number of the IQ capture stream

// ADC sampling rate, Hz.
constexpr double AdcSampleRate = 186666667.0;

// Firmware files below ExePath(): the RAM loader image, the RAM image and the working
// demodulator image of the bring-up.
constexpr const char* LoadRamImagePath = "Firmware/FPGA/M/LOAD_RAM.BIT";
constexpr const char* RamImagePath = "Firmware/RAM/RAM.BIN";
constexpr const char* DemImagePath = "Firmware/FPGA/M/DEM_M.BIT";
// Receive filter tables and pack tables.
constexpr const char* FilterFolder = "Firmware/Filter/";
constexpr const char* PackFolder = "Firmware/DMDPack/";

// Board interface generation: bits 24..31 of register 6, read when the board object is created
// (0 without a board). Generation 3 has per-channel block sizes.
inline std::atomic<std::uint8_t> BoardKind{0};

// Block sizes of the block table. Written by TVirelHWClass::SetBuffersSize (main thread, DMA
// stopped) and read by the reader threads, hence atomic.
// Block size of each channel in bytes on generation 3.
inline std::atomic<std::uint32_t> ChanBufBytes[ChannelCount]{};
// IQ block size in bytes on generation 3.
inline std::atomic<std::uint32_t> IQBufBytes{131072};
// The common block size in bytes on the other generations.
inline std::atomic<std::uint32_t> DefaultBufBytes{131072};

class TVirelHWClass;
class TBitClass;

// The board object: created by the main window's first show, freed at its close. Main thread only.
inline TVirelHWClass* BoardObj = nullptr;
// The windows' shared bit-field object: created at start in board mode, otherwise by the first
// show of the options window; freed at the main window's close. Main thread only.
inline TBitClass* BitClassObj = nullptr;

// The main window's part of the bring-up: tick (true) or clear the "РРУ1" box and, when its state
// changes, run its click handler. Set by the main window; called on the main thread, never with
// the board lock held. Unset: nothing happens.
inline std::function<void(bool Checked)> Rru1CheckHook;
