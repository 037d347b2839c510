// Configuration of the simulated board: the devices the driver reports and the board's
// identity, state and signal settings. Defaults describe one matching board; every value can be
// overridden by an environment variable (FromEnvironment, names in README.md).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FaultSpec.h"
#include "TransmitChain.h"
#include "platform/virelm/virelm.h"

namespace virelm::sim {

struct DeviceConfig {
    std::string name;         // full device name
    std::uint8_t slot = 3;    // slot number (part of the stream event names)
    bool failsToOpen = false; // CreateDeviceInstance fails for this device
};

struct VIRELM_API SimConfig {
    std::vector<DeviceConfig> devices;

    // Identity (texts of at most 16 characters are handed out whole).
    std::string serial = "VM2-000417";
    std::string moduleVersion = "VIREL-M 3.02";
    std::string lcSerial = "LC1-001090";
    std::string lcVersion = "LC 2.1";
    std::uint8_t lcType = 1;          // L-band converter type (0 or 1)
    std::uint8_t generation = 3;      // interface generation, bits 24..31 of register 6
    float fpgaTemperature = 47.5f;    // demodulator FPGA, deg C
    std::uint8_t decTemperature = 52; // decoder FPGA (register 526), deg C
    std::uint8_t rsTemperature = 49;  // Reed-Solomon FPGA (register 654), deg C

    // Board state.
    std::uint8_t adcLevel = 112;       // ADC level in the status registers; 255 = overload
    std::uint16_t carrierUnlocked = 0; // bit ch: the channel's carrier never locks
    std::uint16_t clockUnlocked = 0;   // bit ch: the channel's clock never locks

    // Signals.
    double snrDb = 12.0;             // symbol energy to noise density, dB
    double carrierOffsetHz = 1500.0; // the signals sit this far above the programmed carriers
    std::uint64_t seed = 1;          // seed of the data bits and the noise
    TxChains tx{};                   // transmit chain per channel (VIRELM_TX)
    // True frequency (kHz: L-band from 200000 up, else IF) and symbol rate (kHz) of each
    // channel's signal; 0: the channel's first programmed carrier plus the offset, and its
    // first programmed clock (VIRELM_SIGNAL_KHZ, VIRELM_SIGNAL_CLOCK_KHZ).
    std::array<double, 16> signalKHz{};
    std::array<double, 16> signalClockKHz{};
    double speed = 1.0;              // pace factor of the producers; 0: as fast as possible

    // Decoder FPGAs: overheated (bit 7 of status registers 513 / 641 cleared).
    bool decOverheat = false;
    bool rsOverheat = false;

    std::vector<FaultSpec> faults; // injected at start
    std::string callLogPath;       // non-empty: every driver call is appended there as a line

    // One matching device in slot 3.
    static SimConfig Defaults();
    // Defaults overridden by the VIRELM_* environment variables; a malformed value keeps its
    // default and is reported on stderr.
    static SimConfig FromEnvironment();
};

// Default full name of the matching device of driver index i.
VIRELM_API std::string DefaultDeviceName(unsigned index);

} // namespace virelm::sim
