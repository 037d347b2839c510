// The board's registers (word indices 0..1023) as the program sees them: writes are kept and
// decoded, reads answer what the board reports. The read and the write meaning of one index
// may differ ($130 + ch: mode word written, carrier measurement read).
// Not thread-safe: the board holds its lock around every call.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DecoderModel.h"
#include "SimConfig.h"
#include "StreamSettings.h"

namespace virelm::sim {

// State of the board's firmware and converter, kept by the board.
struct FirmwareState {
    bool loaderImage = false; // the RAM loader image is in the demodulator FPGA
    bool demWorking = false;  // a working demodulator image is loaded
    bool ramLoaded = false;
    bool adcLoaded = false;
    bool decWorking = false; // a decoder image (not the table loader) is loaded
    bool rsLoaded = false;
    std::string decImage; // file names of the loaded decoder and Reed-Solomon images, upper case
    std::string rsImage;
    double converterHz = 0; // converter tuning
};

class RegisterFile {
  public:
    static constexpr std::uint32_t kCount = 1024;

    // Register indices.
    static constexpr std::uint32_t kInterface = 0x006;
    static constexpr std::uint32_t kAru1 = 0x080, kPack = 0x081, kCarrier = 0x090, kClockMeas = 0x0A0,
                                   kDiap = 0x0B0, kClock = 0x0C0, kFilter = 0x0D0, kGainRead = 0x0E0,
                                   kDecim = 0x0F0, kStatus = 0x100, kAru2Limit = 0x110, kAru2 = 0x120,
                                   kMode = 0x130, kIqControl = 0x160, kOutput = 0x170;
    static constexpr std::uint32_t kDecFirst = 512, kDecLast = 639, kRsFirst = 640, kRsLast = 767;
    static constexpr std::uint32_t kDecStatus = 513, kDecSelect = 527, kDecTemp = 526, kTpcIndex = 524,
                                   kTpcData = 525, kDecControl = 512, kDecErrors0 = 514;
    static constexpr std::uint32_t kRsStatus = 641, kRsSelect = 655, kRsTemp = 654;
    static constexpr std::uint32_t kDemFirst = 0x080, kDemLast = 0x17F;

    // Levels the gain controls settle on in automatic mode.
    static constexpr std::uint32_t kAutoAtt0 = 6;       // type 0: discrete attenuator code (2 dB steps)
    static constexpr std::uint32_t kAutoSoft0 = 10;     // type 0: smooth attenuator step
    static constexpr std::uint32_t kAutoCode1 = 40;     // type 1: attenuation code
    static constexpr std::uint32_t kManualLevel1 = 240; // type 1: first gain level in manual mode
    static constexpr std::uint32_t kAutoAru2 = 1024;    // second gain level (capped by its limit)

    explicit RegisterFile(const SimConfig& config);

    void write(std::uint32_t index, std::uint32_t value);
    std::uint32_t read(std::uint32_t index) const;
    std::uint32_t written(std::uint32_t index) const { return regs_[index]; }

    // An FPGA load clears its registers (and what was decoded from them).
    void clearDemodulator();
    void clearDecoder();
    void clearReedSolomon();

    FirmwareState& firmware() { return fw_; }
    const FirmwareState& firmware() const { return fw_; }

    // Derived from the programmed words.
    double clockHz(unsigned ch) const;      // symbol rate, 0 when not programmed
    double oscillatorHz(unsigned ch) const; // carrier oscillator frequency in the ADC band
    bool carrierProgrammed(unsigned ch) const { return (carrierSet_ >> ch) & 1; }
    bool carrierLocked(unsigned ch) const;
    bool clockLocked(unsigned ch) const;
    Modulation modulation(unsigned ch) const;
    bool carrierTrackingOff(unsigned ch) const { return (regs_[kMode + ch] >> 7) & 1; }
    const PackTable& packTable(Modulation m) const { return pack_[static_cast<unsigned>(m)]; }
    // Receive filter coefficients of a channel as written (16-bit values), 32 taps.
    const std::array<std::uint16_t, 32>& filter(unsigned ch) const { return filter_[ch]; }
    // Decoded bits per coded bit of the loaded decoder chain (Cod1 x Cod2).
    double decoderRate() const;
    // The loaded decoder chain undoes channel ch's transmit chain (its output is the source data).
    bool decoderUndoes(unsigned ch) const;
    // Overheating of the decoder FPGAs (bit 7 of 513 / 641 cleared).
    void setOverheat(bool decoder, bool reedSolomon) {
        decOverheat_ = decoder;
        rsOverheat_ = reedSolomon;
    }
    bool decOverheat() const { return decOverheat_; }
    bool rsOverheat() const { return rsOverheat_; }
    const std::vector<std::uint8_t>& decoderTable() const { return decoder_.modulationTable(); }

  private:
    std::uint32_t status(unsigned ch) const;
    std::uint32_t gains(unsigned ch) const;
    std::uint32_t carrierMeasurement(unsigned ch) const;
    DecoderChannel decoderChannel(unsigned ch) const;

    SimConfig config_;
    FirmwareState fw_;
    std::array<std::uint32_t, kCount> regs_{};
    std::uint16_t carrierSet_ = 0; // bit ch: $090 + ch written since the demodulator load
    std::uint16_t clockSet_ = 0;   // bit ch: $0C0 + ch written
    std::array<PackTable, 6> pack_;
    std::array<std::array<std::uint16_t, 32>, 16> filter_{};
    mutable DecoderModel decoder_; // reads of the error counters take new counts
    bool decOverheat_ = false;
    bool rsOverheat_ = false;
};

} // namespace virelm::sim
