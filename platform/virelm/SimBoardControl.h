// Test interface of the simulated board (exported from libvirelm.so, C++ only).
//
// Configuration: Reset() closes every device and takes the configuration from the environment
// (VIRELM_* variables) again; Reset(config) takes the given one. Both clear the logs, the faults,
// the scripted reads and manual stepping.
// Streams: in manual stepping no producer thread runs; Step completes one block of a stream at
// once (it must run: DMA started, output enabled, IQ capture armed or continuous).
// All functions are thread-safe. Functions about a device that is not open return empty values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CallLog.h"
#include "FaultSpec.h"
#include "RegisterFile.h"
#include "SimConfig.h"
#include "StreamSettings.h"
#include "StreamStats.h"
#include "platform/virelm/virelm.h"

namespace virelm::sim {

class VIRELM_API SimBoardControl {
  public:
    // Configuration.
    static void Reset();
    static void Reset(const SimConfig& config);
    static SimConfig Config();

    // Every driver call and every register write that reached a board, oldest first.
    static std::vector<CallRecord> Calls();
    static size_t CallCount(const std::string& name);
    static std::vector<RegisterWrite> Writes();
    static void ClearLogs();

    // Scripted register reads (all devices): queued values answer first, one per read; then a
    // fixed value, if set; then the board.
    static void SetReadValue(std::uint32_t index, std::uint32_t value);
    static void QueueReadValues(std::uint32_t index, const std::vector<std::uint32_t>& values);
    static void ClearReadValues();

    // Faults: calls of fault.call fail with its code and text.
    static void InjectFault(const FaultSpec& fault);
    static void ClearFaults();
    // Text of the last failure of any thread.
    static std::string LastError();

    // Streams.
    static void SetManualStepping(bool manual);
    // Pace factor of the producers: 1 real time (default), 0 as fast as possible.
    static void SetSpeed(double speed);
    static bool Step(std::uint8_t device, unsigned stream);
    // One block of every running stream, streams 0..16 in order; returns how many were made.
    static unsigned StepAll(std::uint8_t device);
    static StreamStats Stats(std::uint8_t device, unsigned stream);
    static void ResetCounters(std::uint8_t device);
    // Virtual time of a device's producers, for tests of the pace without the wall clock: from
    // UseVirtualTime on, their clock reads 0 s and moves only by AdvanceTimeTo (never back).
    static void UseVirtualTime(std::uint8_t device);
    static void AdvanceTimeTo(std::uint8_t device, double seconds);
    // Waits (at most 10 s) until the stream's producer waits for a virtual time ahead of now, and
    // gives that time in seconds; -1 when it does not.
    static double PacedWaitUntil(std::uint8_t device, unsigned stream);
    // Settings a block of the stream would be made with now.
    static StreamSettings Settings(std::uint8_t device, unsigned stream);
    // What block `block` of a stream with these settings contains (BlockGenerator).
    static std::vector<std::uint8_t> ExpectedBlock(const StreamSettings& settings, std::uint64_t block,
                                                   std::uint32_t size);
    // count bytes of the source data of settings.channel's transmit chain (settings.seed,
    // settings.tx) from byte firstByte: what the decoder output carries when the loaded chain
    // undoes the transmit chain (byte n of the stream since the DMA start is source byte n).
    static std::vector<std::uint8_t> SourceData(const StreamSettings& settings, std::uint64_t firstByte,
                                                std::uint32_t count);

    // Board state.
    static bool IsOpen(std::uint8_t device);
    static std::uint32_t WrittenRegister(std::uint8_t device, std::uint32_t index);
    static FirmwareState Firmware(std::uint8_t device);
    static std::array<std::uint16_t, 32> Filter(std::uint8_t device, unsigned channel);
    // Overheating of a decoder FPGA, "DEC" or "RS": bit 7 of its status register (513 / 641)
    // reads 0 while on.
    static void SetOverheat(std::uint8_t device, const std::string& fpga, bool on);
    // The last modulation table loaded under the decoder's table loader.
    static std::vector<std::uint8_t> DecoderTable(std::uint8_t device);
    // Name of a stream event of a device of the current configuration ("" when none).
    static std::string EventName(std::uint8_t device, unsigned stream);
};

} // namespace virelm::sim
