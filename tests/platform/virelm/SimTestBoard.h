// Helpers of the simulated-board tests: image files, bring-up, register words computed here
// from the board's formulas (independently of the driver), register access.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/virelm/SimBoardControl.h"
#include "platform/virelm/virelm.h"

namespace simtest {

constexpr double kFs = 186666667.0; // ADC rate, Hz
constexpr double kFsM = kFs / 1e6;

// A temporary folder with non-empty stand-in images, removed at destruction.
class ImageFolder {
  public:
    ImageFolder();
    ~ImageFolder();
    std::string loader() const { return (dir_ / "LOAD_RAM.BIT").string(); }
    std::string ram() const { return (dir_ / "RAM.BIN").string(); }
    std::string dem() const { return (dir_ / "DEM_M.BIT").string(); }
    std::string dec() const { return (dir_ / "VK7P24M.BIT").string(); }
    std::string rs() const { return (dir_ / "rs_i16_m.BIT").string(); }
    std::string empty() const { return (dir_ / "EMPTY.BIT").string(); }
    std::string missing() const { return (dir_ / "NOPE.BIT").string(); }
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

// Register access on device dev; the test fails on a non-zero result.
void Write(std::uint8_t dev, std::uint32_t index, std::uint32_t value);
std::uint32_t Read(std::uint8_t dev, std::uint32_t index);

// Opens device dev and loads loader, RAM, working image and ADC; tunes the converter to
// converterKHz. The board's demodulator then locks every programmed channel.
void BringUp(std::uint8_t dev, const ImageFolder& images, double converterKHz = 1000000.0);

// Carrier oscillator word for carrier kHz with the converter at centralKHz.
std::uint32_t CarrierWord(double carrierKHz, double centralKHz);
// Writes $0B0, $0C0, $0F0 + ch for a symbol clock in kHz; returns the decimation factor.
unsigned ProgramClock(std::uint8_t dev, unsigned ch, double clockKHz);
// Mode word for the program's modulation index (0 BPSK .. 5 8QAM), tracking bits as given.
std::uint32_t ModeWord(unsigned modKind, bool carrierTrackingOff = false);
// Carrier, clock and mode of a channel.
void ProgramChannel(std::uint8_t dev, unsigned ch, double carrierKHz, double clockKHz, unsigned modKind,
                    double centralKHz = 1000000.0);
// Output control word of a channel: data type, enable, items per word.
std::uint32_t OutputWord(unsigned type, bool enable, unsigned items);
// IQ control word.
std::uint32_t IqWord(bool master, bool startStop, unsigned channel, unsigned format);

// The block table header, loaded and started.
TMapMemData StartDma(std::uint8_t dev);

} // namespace simtest
