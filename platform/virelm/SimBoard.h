// One opened device of the simulated driver: firmware, converter, registers, block table and
// streams. Created by CreateDeviceInstance, destroyed by ReleaseDeviceInstance.
// Thread-safe: every method takes the board lock (the producers take it between blocks).
// Failures throw DriverError.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "BlockTable.h"
#include "InputSignals.h"
#include "RegisterFile.h"
#include "SimConfig.h"
#include "StreamEngine.h"
#include "StreamSettings.h"

namespace virelm::sim {

class SimBoard {
  public:
    // table: the device's block table, which outlives the board. threads: start the producer
    // threads (false = manual stepping).
    SimBoard(const DeviceConfig& device, const SimConfig& config, BlockTable& table, bool threads,
             double speed);
    ~SimBoard();
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    std::uint8_t slot() const { return device_.slot; }

    // Firmware: "DEM" (the RAM loader LOAD_RAM.BIT or a working image), "DEC", "RS".
    void loadFpga(const std::string& fpga, const std::string& path);
    void loadRam(const std::string& path);
    void loadAdc();
    std::uint8_t converterType() const { return config_.lcType; }
    void tuneConverter(double hz);
    float temperature() const { return config_.fpgaTemperature; }

    void getBuffers(TMapMemData& header);
    void load(const TMapMemData& header);
    void start(std::uint32_t mode);
    void stop();

    // Register access by byte address (index x 4).
    void write(std::uint32_t address, std::uint32_t value);
    std::uint32_t read(std::uint32_t address);

    // Test interface.
    StreamEngine& streams() { return engine_; }
    StreamSettings settings(unsigned stream);
    FirmwareState firmware();
    std::uint32_t written(std::uint32_t index);
    void setThreads(bool on) { engine_.setThreads(on); }
    void setSpeed(double speed);
    std::array<std::uint16_t, 32> filter(unsigned channel);
    // Overheating of "DEC" or "RS".
    void setOverheat(const std::string& fpga, bool on);
    std::vector<std::uint8_t> decoderTable();

  private:
    StreamSettings settingsLocked(unsigned stream) const;
    static std::uint32_t Index(std::uint32_t address);

    DeviceConfig device_;
    SimConfig config_;
    std::mutex lock_;
    RegisterFile regs_;
    InputSignals inputs_; // the transmitters at the input (IQ formats 1 and 2)
    BlockTable& table_;
    StreamEngine engine_;
};

} // namespace virelm::sim
