// Which failures of the board object's wrapped driver calls have been reported.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

// The driver functions whose failures the board object reports.
enum class TDriverCall : std::uint8_t {
    FPGALoad,
    RAMLoad,
    ADCLoadMulti,
    SetCarrierMulti,
    GetModuleSerialNumber,
    GetModuleVersion,
    GetFPGATemperature,
    MasterGetBuffers,
    MasterLoad,
    MasterStart,
    MasterStop,
    DevOutp, // _devoutp, register writes
    DevInp,  // _devinp, register reads
    Count
};

// A failing driver function is reported once per outage: its failure is reported again only
// after the same function has succeeded while no box of its last failure was open (calls of
// other functions do not count). Thread-safe; the board object keeps it alive for boxes still
// open when the object itself is freed.
class TDriverFailures {
  public:
    // A call of the function failed. True when this failure is to be reported; its box then
    // counts as open until BoxClosed.
    bool Failed(TDriverCall Call);
    // A call of the function succeeded.
    void Succeeded(TDriverCall Call);
    // The box of a reported failure was closed.
    void BoxClosed(TDriverCall Call);

  private:
    static constexpr std::size_t Calls = static_cast<std::size_t>(TDriverCall::Count);
    std::mutex Lock;
    std::array<bool, Calls> Reported{}; // the outage has been reported
    std::array<bool, Calls> Open{};     // its box has not been closed yet
};
