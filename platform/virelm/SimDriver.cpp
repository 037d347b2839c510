/*
 * A process-wide singleton that holds the configuration, the open boards keyed by device number,
 * one block table per device number, the faults, the call log and the scripted reads, all under
 * the single mutex lock_. Each driver entry point runs through call(), which holds the lock,
 * checks the injected faults, runs the body, turns exceptions into result codes and logs the call.
 * The bodies use board, open and release to reach or change the open boards. The test setters take
 * the same lock and pass the manual-stepping and speed settings on to boards already open.
 * openBoard hands the lock to its caller, so the board stays valid while it is used.
 */
#include "SimDriver.h"

#include <exception>

#include "DriverError.h"
#include "platform/NamedEventRegistry.h"

namespace virelm::sim {

namespace {
// Each thread keeps its own failure text for LastErrorText, while lastError_ holds the last
// failure of any thread.
thread_local std::string tLastError;
}

SimDriver& SimDriver::Instance() {
    static SimDriver driver;
    return driver;
}

SimDriver::SimDriver() {
    // The registry must outlive the driver's boards, which close their events when destroyed.
    platform::NamedEventRegistry::instance();
    // The environment is parsed before the lock is taken; the fields are assigned under it.
    SimConfig config = SimConfig::FromEnvironment();
    std::lock_guard guard(lock_);
    config_ = config;
    devices_.configure(config_.devices);
    for (const FaultSpec& f : config_.faults)
        faults_.add(f);
    speed_ = config_.speed;
    log_.setFile(config_.callLogPath);
}

SimDriver::~SimDriver() {
    std::lock_guard guard(lock_);
    closeAll();
}

// Only the boards are destroyed; tables_ is kept, so a reopened device gets the same BlockTable
// again.
void SimDriver::closeAll() {
    boards_.clear();
}

// Points into this thread's string and stays valid until this thread's next failed call or reset
// changes it.
const char* SimDriver::LastErrorText() {
    return tLastError.c_str();
}

// A matching fault is thrown before body, so body does not run. A DriverError carrying VIRELM_OK
// is reported as VIRELM_E_INTERNAL, so a failure never looks like success. Every call is logged,
// with device -1 when dev is null. The error texts change only on failure.
std::int32_t SimDriver::call(const char* name, const std::uint8_t* dev, const std::string& arguments,
                             const std::string& faultArgument, const std::function<void()>& body) {
    std::lock_guard guard(lock_);
    std::int32_t result = VIRELM_OK;
    std::string error;
    try {
        if (auto fault = faults_.match(name, faultArgument))
            throw DriverError(fault->code, fault->text);
        body();
    } catch (const DriverError& e) {
        result = e.code() != VIRELM_OK ? e.code() : VIRELM_E_INTERNAL;
        error = e.what();
    } catch (const std::exception& e) {
        result = VIRELM_E_INTERNAL;
        error = std::string("Внутренняя ошибка драйвера: ") + e.what();
    } catch (...) {
        result = VIRELM_E_INTERNAL;
        error = "Внутренняя ошибка драйвера";
    }
    if (result != VIRELM_OK) {
        tLastError = error;
        lastError_ = error;
    }
    log_.addCall({name, dev ? static_cast<int>(*dev) : -1, arguments, result});
    return result;
}

SimBoard& SimDriver::board(const std::uint8_t* dev) {
    if (!dev)
        throw DriverError(VIRELM_E_ARGUMENT, "Не задан номер устройства");
    if (!devices_.exists(*dev))
        throw DriverError(VIRELM_E_NO_DEVICE, "Устройство " + std::to_string(*dev) + " не найдено");
    auto it = boards_.find(*dev);
    if (it == boards_.end())
        throw DriverError(VIRELM_E_NOT_OPEN, "Устройство " + std::to_string(*dev) + " не открыто");
    return *it->second;
}

void SimDriver::open(const std::uint8_t* dev) {
    if (!dev)
        throw DriverError(VIRELM_E_ARGUMENT, "Не задан номер устройства");
    if (!devices_.exists(*dev))
        throw DriverError(VIRELM_E_NO_DEVICE, "Устройство " + std::to_string(*dev) + " не найдено");
    if (boards_.count(*dev))
        throw DriverError(VIRELM_E_BUSY, "Устройство " + std::to_string(*dev) + " уже открыто");
    const DeviceConfig& d = devices_.device(*dev);
    if (d.failsToOpen)
        throw DriverError(VIRELM_E_OPEN, "Не удалось открыть устройство " + std::to_string(*dev));
    // The table for a device number is created once and kept across close and reopen; reopen is
    // called on each open before the new board gets it. Producer threads start unless manual
    // stepping is on.
    std::unique_ptr<BlockTable>& table = tables_[*dev];
    if (!table)
        table = std::make_unique<BlockTable>();
    table->reopen();
    boards_[*dev] = std::make_unique<SimBoard>(d, config_, *table, !manual_, speed_);
}

void SimDriver::release(const std::uint8_t* dev) {
    // Fails with the same errors as other calls when the device is unknown or not open; erase runs
    // only after this check passes.
    board(dev);
    boards_.erase(*dev);
}

// Queued values come out one per read, oldest first. When a queue is empty, even one left in the
// map, the fixed value answers, and otherwise the board's value.
std::uint32_t SimDriver::scripted(std::uint32_t index, std::uint32_t boardValue) {
    auto q = queuedReads_.find(index);
    if (q != queuedReads_.end() && !q->second.empty()) {
        std::uint32_t v = q->second.front();
        q->second.pop_front();
        return v;
    }
    auto f = fixedReads_.find(index);
    return f != fixedReads_.end() ? f->second : boardValue;
}

void SimDriver::reset(const SimConfig& config) {
    std::lock_guard guard(lock_);
    closeAll();
    config_ = config;
    devices_.configure(config_.devices);
    faults_.clear();
    for (const FaultSpec& f : config_.faults)
        faults_.add(f);
    log_.clear();
    log_.setFile(config_.callLogPath);
    fixedReads_.clear();
    queuedReads_.clear();
    lastError_.clear();
    // Clears only the calling thread's text; other threads keep theirs.
    tLastError.clear();
    manual_ = false;
    speed_ = config_.speed;
}

SimConfig SimDriver::currentConfig() {
    std::lock_guard guard(lock_);
    return config_;
}

std::vector<CallRecord> SimDriver::calls() {
    std::lock_guard guard(lock_);
    return log_.calls();
}

size_t SimDriver::callCount(const std::string& name) {
    std::lock_guard guard(lock_);
    return log_.count(name);
}

std::vector<RegisterWrite> SimDriver::writes() {
    std::lock_guard guard(lock_);
    return log_.writes();
}

void SimDriver::clearLogs() {
    std::lock_guard guard(lock_);
    log_.clear();
}

void SimDriver::setReadValue(std::uint32_t index, std::uint32_t value) {
    std::lock_guard guard(lock_);
    fixedReads_[index] = value;
}

void SimDriver::queueReadValues(std::uint32_t index, const std::vector<std::uint32_t>& values) {
    std::lock_guard guard(lock_);
    auto& q = queuedReads_[index];
    q.insert(q.end(), values.begin(), values.end());
}

void SimDriver::clearReadValues() {
    std::lock_guard guard(lock_);
    fixedReads_.clear();
    queuedReads_.clear();
}

void SimDriver::injectFault(const FaultSpec& fault) {
    std::lock_guard guard(lock_);
    faults_.add(fault);
}

void SimDriver::clearFaults() {
    std::lock_guard guard(lock_);
    faults_.clear();
}

std::string SimDriver::lastError() {
    std::lock_guard guard(lock_);
    return lastError_;
}

void SimDriver::setManualStepping(bool manual) {
    std::lock_guard guard(lock_);
    manual_ = manual;
    for (auto& [index, b] : boards_)
        b->setThreads(!manual);
}

void SimDriver::setSpeed(double speed) {
    std::lock_guard guard(lock_);
    // Zero, negative and NaN speeds all become 0, as fast as possible, since the comparison is
    // false for them.
    speed_ = speed > 0 ? speed : 0;
    for (auto& [index, b] : boards_)
        b->setSpeed(speed_);
}

SimBoard* SimDriver::openBoard(std::uint8_t device, std::unique_lock<std::mutex>& lock) {
    // The lock moves into the caller's object and stays held even when nullptr is returned, until
    // the caller's lock is destroyed.
    lock = std::unique_lock(lock_);
    auto it = boards_.find(device);
    return it == boards_.end() ? nullptr : it->second.get();
}

} // namespace virelm::sim
