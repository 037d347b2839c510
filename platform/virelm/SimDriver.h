// The simulated driver: one per process, living for the library's life. It holds the
// configuration, the device list, the opened boards, injected faults, scripted register reads
// and the call log, and runs every C function of the driver interface through call(), which
// serialises the calls, applies faults, turns failures into result codes and logs the call.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "CallLog.h"
#include "DeviceList.h"
#include "FaultTable.h"
#include "SimBoard.h"
#include "SimConfig.h"

namespace virelm::sim {

class SimDriver {
  public:
    static SimDriver& Instance();
    ~SimDriver();

    // Runs one driver call: device argument (nullptr = none), argument text for the log, first
    // text argument for fault matching. body throws DriverError on failure. Returns the code.
    std::int32_t call(const char* name, const std::uint8_t* dev, const std::string& arguments,
                      const std::string& faultArgument, const std::function<void()>& body);
    // The board of an open device; throws DriverError otherwise. Only inside call().
    SimBoard& board(const std::uint8_t* dev);

    // Inside call(): discovery and opening.
    DeviceList& devices() { return devices_; }
    void open(const std::uint8_t* dev);
    void release(const std::uint8_t* dev);
    // A register read through the scripted values (after the board's own read).
    std::uint32_t scripted(std::uint32_t index, std::uint32_t boardValue);
    void logWrite(int device, std::uint32_t index, std::uint32_t value) {
        log_.addWrite({device, index, value});
    }
    const SimConfig& config() const { return config_; }

    // Text of the calling thread's last failure ("" before the first).
    static const char* LastErrorText();

    // Test interface (each takes the driver lock).
    void reset(const SimConfig& config);
    SimConfig currentConfig();
    std::vector<CallRecord> calls();
    size_t callCount(const std::string& name);
    std::vector<RegisterWrite> writes();
    void clearLogs();
    void setReadValue(std::uint32_t index, std::uint32_t value);
    void queueReadValues(std::uint32_t index, const std::vector<std::uint32_t>& values);
    void clearReadValues();
    void injectFault(const FaultSpec& fault);
    void clearFaults();
    std::string lastError();
    void setManualStepping(bool manual);
    void setSpeed(double speed);
    // The board of an open device, or nullptr. The board stays valid while the caller holds
    // the returned lock.
    SimBoard* openBoard(std::uint8_t device, std::unique_lock<std::mutex>& lock);

  private:
    SimDriver();
    void closeAll();

    std::mutex lock_;
    SimConfig config_;
    DeviceList devices_;
    // Block tables by device index: created at the first opening, kept for the library's life
    // (the program may still read descriptors while it ends after a release).
    std::map<std::uint8_t, std::unique_ptr<BlockTable>> tables_;
    std::map<std::uint8_t, std::unique_ptr<SimBoard>> boards_;
    FaultTable faults_;
    CallLog log_;
    std::map<std::uint32_t, std::uint32_t> fixedReads_;
    std::map<std::uint32_t, std::deque<std::uint32_t>> queuedReads_;
    std::string lastError_;
    bool manual_ = false;
    double speed_ = 1.0;
};

} // namespace virelm::sim
