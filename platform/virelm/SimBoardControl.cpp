/*
 * Forwards the test interface to the single SimDriver instance. Configuration, logs, scripted
 * reads, faults and pacing go straight to the driver's own locked methods. Each per-device call
 * first gets the board through openBoard, which puts the driver lock into the caller's unique_lock
 * and keeps it until return, so the board cannot be released while the call uses it. A device that
 * is not open gives a default value: false, 0, -1 or an empty object. ExpectedBlock and SourceData
 * use no board and compute their data from the given settings alone.
 */
#include "SimBoardControl.h"

#include <chrono>
#include <mutex>

#include "BlockGenerator.h"
#include "SimDriver.h"
#include "TransmitStream.h"

namespace virelm::sim {

// Reads the VIRELM_* environment again on each call, so variables changed since the process
// started take effect here.
void SimBoardControl::Reset() {
    SimDriver::Instance().reset(SimConfig::FromEnvironment());
}
void SimBoardControl::Reset(const SimConfig& config) {
    SimDriver::Instance().reset(config);
}
SimConfig SimBoardControl::Config() {
    return SimDriver::Instance().currentConfig();
}

std::vector<CallRecord> SimBoardControl::Calls() {
    return SimDriver::Instance().calls();
}
size_t SimBoardControl::CallCount(const std::string& name) {
    return SimDriver::Instance().callCount(name);
}
std::vector<RegisterWrite> SimBoardControl::Writes() {
    return SimDriver::Instance().writes();
}
void SimBoardControl::ClearLogs() {
    SimDriver::Instance().clearLogs();
}

void SimBoardControl::SetReadValue(std::uint32_t index, std::uint32_t value) {
    SimDriver::Instance().setReadValue(index, value);
}
void SimBoardControl::QueueReadValues(std::uint32_t index, const std::vector<std::uint32_t>& values) {
    SimDriver::Instance().queueReadValues(index, values);
}
void SimBoardControl::ClearReadValues() {
    SimDriver::Instance().clearReadValues();
}

void SimBoardControl::InjectFault(const FaultSpec& fault) {
    SimDriver::Instance().injectFault(fault);
}
void SimBoardControl::ClearFaults() {
    SimDriver::Instance().clearFaults();
}
std::string SimBoardControl::LastError() {
    return SimDriver::Instance().lastError();
}

void SimBoardControl::SetManualStepping(bool manual) {
    SimDriver::Instance().setManualStepping(manual);
}
void SimBoardControl::SetSpeed(double speed) {
    SimDriver::Instance().setSpeed(speed);
}

// The result is false both when the device is not open and when step makes no block for the
// stream.
bool SimBoardControl::Step(std::uint8_t device, unsigned stream) {
    std::unique_lock<std::mutex> lock;
    SimBoard* b = SimDriver::Instance().openBoard(device, lock);
    return b && b->streams().step(stream);
}

// Counts the streams 0..kStreams-1 whose step returned true, all under one hold of the driver
// lock; a device that is not open gives 0.
unsigned SimBoardControl::StepAll(std::uint8_t device) {
    std::unique_lock<std::mutex> lock;
    SimBoard* b = SimDriver::Instance().openBoard(device, lock);
    unsigned made = 0;
    if (b)
        for (unsigned st = 0; st < StreamEngine::kStreams; ++st)
            made += b->streams().step(st) ? 1 : 0;
    return made;
}

StreamStats SimBoardControl::Stats(std::uint8_t device, unsigned stream) {
    std::unique_lock<std::mutex> lock;
    SimBoard* b = SimDriver::Instance().openBoard(device, lock);
    return b ? b->streams().stats(stream) : StreamStats{};
}

void SimBoardControl::ResetCounters(std::uint8_t device) {
    std::unique_lock<std::mutex> lock;
    if (SimBoard* b = SimDriver::Instance().openBoard(device, lock))
        b->streams().resetCounters();
}

void SimBoardControl::UseVirtualTime(std::uint8_t device) {
    std::unique_lock<std::mutex> lock;
    if (SimBoard* b = SimDriver::Instance().openBoard(device, lock))
        b->streams().useVirtualTime();
}

// Rounds the seconds to the nearest tick of StreamEngine::Clock rather than truncating them.
void SimBoardControl::AdvanceTimeTo(std::uint8_t device, double seconds) {
    std::unique_lock<std::mutex> lock;
    if (SimBoard* b = SimDriver::Instance().openBoard(device, lock))
        b->streams().advanceTimeTo(
            std::chrono::round<StreamEngine::Clock::duration>(std::chrono::duration<double>(seconds)));
}

// The driver lock is held for the whole wait of up to 10 s, so other driver calls wait too. The
// result is -1 when the device is not open or pacedWait returns false; otherwise it is the awaited
// clock time in seconds.
double SimBoardControl::PacedWaitUntil(std::uint8_t device, unsigned stream) {
    std::unique_lock<std::mutex> lock;
    SimBoard* b = SimDriver::Instance().openBoard(device, lock);
    StreamEngine::Clock::duration until{};
    if (!b || !b->streams().pacedWait(stream, std::chrono::seconds(10), until))
        return -1;
    return std::chrono::duration<double>(until).count();
}

StreamSettings SimBoardControl::Settings(std::uint8_t device, unsigned stream) {
    std::unique_lock<std::mutex> lock;
    SimBoard* b = SimDriver::Instance().openBoard(device, lock);
    // The stream index is range-checked here, before settings is called; an out-of-range index
    // gives default settings.
    return b && stream < StreamEngine::kStreams ? b->settings(stream) : StreamSettings{};
}

// Needs no open board: BlockGenerator fills exactly size bytes for the given block number.
std::vector<std::uint8_t> SimBoardControl::ExpectedBlock(const StreamSettings& settings, std::uint64_t block,
                                                         std::uint32_t size) {
    std::vector<std::uint8_t> data(size);
    BlockGenerator::Fill(settings, block, data.data(), size);
    return data;
}

std::vector<std::uint8_t> SimBoardControl::SourceData(const StreamSettings& settings, std::uint64_t firstByte,
                                                      std::uint32_t count) {
    std::vector<std::uint8_t> data(count);
    // Builds a new TransmitStream from the seed, channel and tx on each call and reads count bytes
    // from firstByte on.
    TransmitStream(settings.seed, settings.channel, settings.tx).sourceBytes(firstByte, data.data(), count);
    return data;
}

void SimBoardControl::SetOverheat(std::uint8_t device, const std::string& fpga, bool on) {
    std::unique_lock<std::mutex> lock;
    if (SimBoard* b = SimDriver::Instance().openBoard(device, lock))
        b->setOverheat(fpga, on);
}

std::vector<std::uint8_t> SimBoardControl::DecoderTable(std::uint8_t device) {
    std::unique_lock<std::mutex> lock;
    SimBoard* b = SimDriver::Instance().openBoard(device, lock);
    return b ? b->decoderTable() : std::vector<std::uint8_t>{};
}

bool SimBoardControl::IsOpen(std::uint8_t device) {
    std::unique_lock<std::mutex> lock;
    return SimDriver::Instance().openBoard(device, lock) != nullptr;
}

std::uint32_t SimBoardControl::WrittenRegister(std::uint8_t device, std::uint32_t index) {
    std::unique_lock<std::mutex> lock;
    SimBoard* b = SimDriver::Instance().openBoard(device, lock);
    return b ? b->written(index) : 0;
}

FirmwareState SimBoardControl::Firmware(std::uint8_t device) {
    std::unique_lock<std::mutex> lock;
    SimBoard* b = SimDriver::Instance().openBoard(device, lock);
    return b ? b->firmware() : FirmwareState{};
}

std::array<std::uint16_t, 32> SimBoardControl::Filter(std::uint8_t device, unsigned channel) {
    std::unique_lock<std::mutex> lock;
    SimBoard* b = SimDriver::Instance().openBoard(device, lock);
    return b ? b->filter(channel) : std::array<std::uint16_t, 32>{};
}

// Takes device as a position in the configured device list, not as a slot. The slot of that entry
// goes into the name. A position past the end of the list gives an empty string.
std::string SimBoardControl::EventName(std::uint8_t device, unsigned stream) {
    SimConfig c = SimDriver::Instance().currentConfig();
    if (device >= c.devices.size())
        return {};
    return StreamEngine::EventName(c.devices[device].slot, stream);
}

} // namespace virelm::sim
