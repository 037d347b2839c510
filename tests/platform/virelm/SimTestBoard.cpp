/*
 * Implements the simulated-board test helpers. ImageFolder creates a unique temporary folder
 * holding the image files that BringUp hands to the board's load calls, and deletes the folder
 * when it is destroyed. Write and Read turn a register index into a byte offset and go through the
 * device's port calls. The word builders compute register values here, and ProgramClock and
 * ProgramChannel write them. StartDma fetches, loads and starts the block table, in the order the
 * driver accepts.
 */
#include "SimTestBoard.h"

#include "ScratchDir.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include <gtest/gtest.h>

namespace simtest {

ImageFolder::ImageFolder() {
    // mkdtemp needs the trailing six X's and rewrites them in place. The process id and the test
    // tag keep each process's folder name apart.
    std::string pattern =
        (std::filesystem::temp_directory_path() /
         ("virelm-sim-" + testsupport::TestFileTag() + "-" + std::to_string(::getpid()) + "-XXXXXX"))
            .string();
    // The final name is written back into pattern, which is why dir_ is taken from it only after
    // the call. On failure the errno value goes into the exception.
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    dir_ = pattern;
    // Every image gets the same non-empty content. empty() is created with zero bytes and
    // missing() is never created, so tests can provoke both load errors.
    for (const std::string& p : {loader(), ram(), dem(), dec(), rs()}) {
        std::ofstream f(p, std::ios::binary);
        f << "stand-in image";
    }
    std::ofstream(empty(), std::ios::binary).close();
}

ImageFolder::~ImageFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

void Write(std::uint8_t dev, std::uint32_t index, std::uint32_t value) {
    // Indexes are word numbers and the port takes byte offsets, so index 0x090 + 2 becomes offset
    // 0x248. ASSERT here ends only this helper, not the calling test.
    TRegPair pair{index * 4, value};
    ASSERT_EQ(_devoutp(&dev, &pair), VIRELM_OK) << GetErrorMessage();
}

std::uint32_t Read(std::uint8_t dev, std::uint32_t index) {
    TRegPair pair{index * 4, 0};
    // EXPECT is used rather than ASSERT because a function that returns a value cannot use ASSERT.
    EXPECT_EQ(_devinp(&dev, &pair), VIRELM_OK) << GetErrorMessage();
    return pair.Value;
}

void BringUp(std::uint8_t dev, const ImageFolder& images, double converterKHz) {
    ASSERT_EQ(CreateDeviceInstance(&dev), VIRELM_OK) << GetErrorMessage();
    ASSERT_EQ(FPGALoad(&dev, "DEM", images.loader().c_str()), VIRELM_OK) << GetErrorMessage();
    ASSERT_EQ(RAMLoad(&dev, images.ram().c_str()), VIRELM_OK) << GetErrorMessage();
    ASSERT_EQ(FPGALoad(&dev, "DEM", images.dem().c_str()), VIRELM_OK) << GetErrorMessage();
    ASSERT_EQ(ADCLoadMulti(&dev), VIRELM_OK) << GetErrorMessage();
    // The default of 1000000 kHz becomes 1e9 Hz.
    double hz = converterKHz * 1000.0;
    ASSERT_EQ(SetCarrierMulti(&dev, &hz), VIRELM_OK) << GetErrorMessage();
}

std::uint32_t CarrierWord(double carrierKHz, double centralKHz) {
    // a is the carrier in MHz. Below 200 MHz the word is 2^32·a/kFsM. Above that the converter's
    // centre enters the formula: carrier and centre both at 1000000 kHz give 2^32·(kFsM −
    // 140)/kFsM ≈ 1073741830.
    double a = carrierKHz / 1000.0;
    double n =
        a < 200 ? 4294967296.0 * a / kFsM : 4294967296.0 * ((kFsM - centralKHz / 1000.0) - 140.0 + a) / kFsM;
    // Going through 64 bits keeps the conversion defined for results up to 2^32 and wraps them mod
    // 2^32.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::nearbyint(n)));
}

unsigned ProgramClock(std::uint8_t dev, unsigned ch, double clockKHz) {
    double c = clockKHz * 1000.0;
    unsigned k = 0;
    // k is the smallest value up to 12 for which the clock exceeds kFs/2^(8+k). For 1000 kHz, 1e6
    // > kFs/256 ≈ 729167, so k = 0 and kdec = 1.
    while (k < 12 && !(c > kFs / std::pow(2.0, 8 + k)))
        ++k;
    unsigned kdec = 1u << k;
    double x = c * 32 * 4 * kdec;
    // In that example x = 1.28e8. The low 26 bits hold round(2^26·x/kFs), about 0.686·2^26, and
    // the top six bits hold trunc(32·kFs/x) = trunc(46.67) = 46.
    std::uint32_t word = static_cast<std::uint32_t>(std::nearbyint(67108864.0 * x / kFs)) |
                         ((static_cast<std::uint32_t>(std::trunc(32 * kFs / x)) & 63) << 26);
    Write(dev, 0x0B0 + ch, 15 - k);
    Write(dev, 0x0C0 + ch, word);
    // k goes in the upper half and kdec − 1 in the lower, so k = 0 writes 0.
    Write(dev, 0x0F0 + ch, (k << 16) + kdec - 1);
    return kdec;
}

std::uint32_t ModeWord(unsigned modKind, bool carrierTrackingOff) {
    // modKind must lie in 0..5, the table's range. Indexes 1 and 2 share code 1, and only index 2
    // adds bit 5.
    static const unsigned code[6] = {0, 1, 1, 2, 3, 4};
    std::uint32_t w = code[modKind] << 2;
    if (modKind == 2)
        w |= 1u << 5;
    if (carrierTrackingOff)
        w |= 1u << 7;
    return w;
}

void ProgramChannel(std::uint8_t dev, unsigned ch, double carrierKHz, double clockKHz, unsigned modKind,
                    double centralKHz) {
    Write(dev, 0x090 + ch, CarrierWord(carrierKHz, centralKHz));
    ProgramClock(dev, ch, clockKHz);
    Write(dev, 0x130 + ch, ModeWord(modKind));
}

std::uint32_t OutputWord(unsigned type, bool enable, unsigned items) {
    // items − 1 fills bits 16..20, so 32 items gives 31. Items 0 also gives 31 after masking.
    return (type & 15) | (enable ? 1u << 4 : 0u) | (((items - 1) & 31) << 16);
}

std::uint32_t IqWord(bool master, bool startStop, unsigned channel, unsigned format) {
    // Bit 8 is always set.
    return (master ? 1u << 4 : 0u) | (startStop ? 1u << 5 : 0u) | (1u << 8) | ((channel & 15) << 16) |
           ((format & 3) << 29);
}

TMapMemData StartDma(std::uint8_t dev) {
    TMapMemData table{};
    // EXPECT is used because the table is returned. The order get, load, start is the one
    // MasterStart accepts.
    EXPECT_EQ(MasterGetBuffers(&dev, &table), VIRELM_OK) << GetErrorMessage();
    EXPECT_EQ(MasterLoad(&dev, &table), VIRELM_OK) << GetErrorMessage();
    std::uint32_t mode = VIRELM_MASTER_MODE;
    EXPECT_EQ(MasterStart(&dev, &mode), VIRELM_OK) << GetErrorMessage();
    return table;
}

} // namespace simtest
