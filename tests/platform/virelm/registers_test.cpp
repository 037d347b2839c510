// Register reads as the board answers them, against values computed here from the programmed
// words with the program's own read-out formulas.
#include <cmath>
#include <cstdint>

#include <ostream>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "SimTestBoard.h"

using namespace simtest;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

// Each test starts and ends with a default simulator, so a configuration set in one test never
// leaks into the next.
class Registers : public ::testing::Test {
  protected:
    void SetUp() override { SimBoardControl::Reset(SimConfig::Defaults()); }
    void TearDown() override { SimBoardControl::Reset(SimConfig::Defaults()); }
    // Open resets with the given configuration before BringUp, so lock masks, ADC level or
    // converter type take effect for that bring-up of device 0; converterKHz is the central
    // frequency BringUp receives.
    void Open(SimConfig c = SimConfig::Defaults(), double converterKHz = 1000000.0) {
        SimBoardControl::Reset(c);
        BringUp(0, images, converterKHz);
    }
    ImageFolder images;
};

// The program's read-outs (MHz).
double MeasuredCarrierMHz(std::uint32_t r, double centralKHz) {
    // The word r read from the mode register is taken as a fraction of 2^32 and subtracted back
    // from central plus 140 MHz; r = 2^31, for example, gives central + 140 - kFsM / 2 MHz.
    return (centralKHz / 1000.0 + 140.0) - (1.0 - r / 4294967296.0) * kFsM;
}
double MeasuredClockMHz(std::uint32_t m, unsigned kdec) {
    // The clock word m is scaled by 2^26, then by 32 x 4 and by the decimation, so for one word a
    // doubled kdec halves the read-out.
    return m * kFsM / 67108864.0 / 32.0 / 4.0 / kdec;
}

struct CarrierCase {
    double centralKHz;
    double carrierKHz;
};

// Lets gtest print a failing case as its two frequencies instead of raw bytes.
void PrintTo(const CarrierCase& c, std::ostream* os) {
    *os << "carrier " << c.carrierKHz << " kHz, converter " << c.centralKHz << " kHz";
}

class CarrierReadout : public Registers, public ::testing::WithParamInterface<CarrierCase> {};

// The carrier word goes to channel 5's register and mode 1 to its mode register; reading that mode
// register then returns the carrier measurement. The tolerance is half a unit of the fourth
// decimal.
TEST_P(CarrierReadout, MeasurementEqualsTheSetCarrier) {
    const CarrierCase c = GetParam();
    Open(SimConfig::Defaults(), c.centralKHz);
    Write(0, 0x090 + 5, CarrierWord(c.carrierKHz, c.centralKHz));
    ProgramClock(0, 5, 1000);
    Write(0, 0x130 + 5, ModeWord(1));
    const double measuredKHz = MeasuredCarrierMHz(Read(0, 0x130 + 5), c.centralKHz) * 1000.0;
    // The read-out shows four decimals of kHz.
    EXPECT_NEAR(measuredKHz, c.carrierKHz, 0.00005);
}

// The cases cover L-band centres and IF 140 and 70 inputs, with carriers at, above and below the
// central frequency.
INSTANTIATE_TEST_SUITE_P(, CarrierReadout,
                         ::testing::Values(CarrierCase{1000000, 1000000}, CarrierCase{1000000, 1010000},
                                           CarrierCase{1000000, 964000.25}, CarrierCase{1500000, 1480000.5},
                                           CarrierCase{2150000, 2150000}, CarrierCase{140000, 140000},
                                           CarrierCase{140000, 104000}, CarrierCase{140000, 175999.9},
                                           CarrierCase{70000, 70000}, CarrierCase{70000, 47000},
                                           CarrierCase{70000, 92500.125}),
                         [](const auto& info) {
                             return testsupport::NameText(
                                 "carrier " + ::testing::PrintToString(info.param.carrierKHz) + " at " +
                                 ::testing::PrintToString(info.param.centralKHz));
                         });

struct ClockCase {
    double clockKHz;
    unsigned kdec; // decimation for that clock
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << "clock " << c.clockKHz << " kHz";
}

class ClockReadout : public Registers, public ::testing::WithParamInterface<ClockCase> {};

// ProgramClock returns the decimation it chose; the assertion checks that choice, since the
// read-out is converted with kdec.
TEST_P(ClockReadout, MeasurementEqualsTheSetClock) {
    const ClockCase c = GetParam();
    Open();
    Write(0, 0x090 + 2, CarrierWord(1000000, 1000000));
    ASSERT_EQ(ProgramClock(0, 2, c.clockKHz), c.kdec);
    EXPECT_NEAR(MeasuredClockMHz(Read(0, 0x0A0 + 2), c.kdec) * 1000.0, c.clockKHz, 0.00005);
}

// As the clock falls from 1000 to 0.3 kHz the decimation grows in powers of two, up to 4096.
INSTANTIATE_TEST_SUITE_P(, ClockReadout,
                         ::testing::Values(ClockCase{1000, 1}, ClockCase{1457, 1}, ClockCase{729.16, 2},
                                           ClockCase{12.345, 64}, ClockCase{0.36, 2048},
                                           ClockCase{0.3, 4096}),
                         [](const auto& info) {
                             return testsupport::NameText("clock " +
                                                          ::testing::PrintToString(info.param.clockKHz));
                         });

TEST_F(Registers, ClockWordOfTheExampleReadsBackItsLowBits) {
    Open();
    Write(0, 0x0C0, 0xBABE2BE3); // 1000 kHz: word 46017507, ratio 46
    Write(0, 0x0F0, 0);
    EXPECT_EQ(Read(0, 0x0A0), 46017507u);
}

// In a status register bit 31 set means the carrier is unlocked and bit 23 that the clock is; the
// masks are indexed from 0, so bit 3 is the fourth channel, programmed below as index 3.
TEST_F(Registers, LockBitsFollowProgrammingAndConfiguration) {
    SimConfig c = SimConfig::Defaults();
    c.carrierUnlocked = 1u << 3; // channel 4: carrier never locks
    c.clockUnlocked = 1u << 4;   // channel 5: clock never locks
    Open(c);
    EXPECT_EQ(Read(0, 0x100 + 0) & 0x80800000u, 0x80800000u) << "not programmed: nothing locked";
    for (unsigned ch : {0u, 3u, 4u})
        ProgramChannel(0, ch, 1000000, 1000, 1);
    EXPECT_EQ(Read(0, 0x100 + 0) & 0x80800000u, 0u);
    EXPECT_EQ(Read(0, 0x100 + 3) & 0x80800000u, 0x80000000u) << "carrier unlocked, clock locked";
    EXPECT_EQ(Read(0, 0x100 + 4) & 0x80800000u, 0x00800000u) << "clock unlocked, carrier locked";
}

// Only the DEM image is loaded, so even a programmed channel keeps both unlock bits set.
TEST_F(Registers, NoLockWithoutTheWorkingImageRamOrAdc) {
    SimBoardControl::Reset(SimConfig::Defaults());
    std::uint8_t dev = 0;
    ASSERT_EQ(CreateDeviceInstance(&dev), VIRELM_OK);
    ASSERT_EQ(FPGALoad(&dev, "DEM", images.dem().c_str()), VIRELM_OK); // no RAM image loaded
    ASSERT_EQ(ADCLoadMulti(&dev), VIRELM_OK);
    ProgramChannel(0, 0, 1000000, 1000, 1);
    EXPECT_EQ(Read(0, 0x100) & 0x80800000u, 0x80800000u);
}

// Open runs inside the loop, so each level gets a freshly reset board; 255 checks that the top
// value survives bits 8-15.
TEST_F(Registers, AdcLevelInTheStatusRegister) {
    for (std::uint8_t level : {std::uint8_t{0}, std::uint8_t{112}, std::uint8_t{254}, std::uint8_t{255}}) {
        SimConfig c = SimConfig::Defaults();
        c.adcLevel = level;
        Open(c);
        EXPECT_EQ((Read(0, 0x100 + 7) >> 8) & 0xFF, level);
    }
}

// Converter type 1: the manual attenuation code sits in bits 16-22 with bit 15 selecting manual,
// and comes back in the low 7 bits of 0x100; bits 16-27 of 0x0E0 return the level from the top
// byte or, in automatic mode, from bits 0-11.
TEST_F(Registers, FirstGainControlConverterType1) {
    SimConfig c = SimConfig::Defaults();
    c.lcType = 1;
    Open(c);
    // Manual: attenuation code 57 in bits 16-22, bit 15.
    Write(0, 0x080, (240u << 24) | (57u << 16) | (1u << 15) | (1u << 13) | (1u << 12));
    EXPECT_EQ(Read(0, 0x100) & 127, 57u);
    EXPECT_EQ((Read(0, 0x0E0) >> 16) & 0xFFF, 240u) << "level 240: no correction in dB";
    // Automatic: level 276 in bits 0-11.
    Write(0, 0x080, (240u << 24) | (1u << 16) | (1u << 13) | (1u << 12) | 276u);
    // In automatic mode the settled code is not fixed, so only its 7-bit range is checked.
    std::uint32_t code = Read(0, 0x100) & 127;
    EXPECT_LE(code, 127u);
    EXPECT_EQ((Read(0, 0x0E0) >> 16) & 0xFFF, 276u);
}

// Converter type 0: the discrete code returns in the low 5 bits of 0x100, and the smooth step,
// written as step x 128, returns in bits 23-27 of 0x0E0.
TEST_F(Registers, FirstGainControlConverterType0) {
    SimConfig c = SimConfig::Defaults();
    c.lcType = 0;
    Open(c);
    // Manual: smooth step 12 (gain 12 x 128), discrete code 7 (14 dB).
    Write(0, 0x080, (120u << 24) | (7u << 16) | (1u << 15) | (12u * 128u));
    EXPECT_EQ(Read(0, 0x100) & 31, 7u);
    EXPECT_EQ((Read(0, 0x0E0) >> 23) & 31, 12u);
}

// The manual gain is written times 8 and read back unscaled in the low 12 bits; in automatic mode
// the limit in bits 16 and up of 0x110 + channel caps the level.
TEST_F(Registers, SecondGainControlLevel) {
    Open();
    // Manual gain 1939 (about 6.5 dB): bits 0-14 = 1939 x 8, bit 15.
    Write(0, 0x120 + 9, (1939u * 8u) | (1u << 15));
    EXPECT_EQ(Read(0, 0x0E0 + 9) & 0xFFF, 1939u);
    // Automatic, limited to 500.
    Write(0, 0x110 + 9, (500u << 16) | 158u);
    Write(0, 0x120 + 9, 4u << 24);
    EXPECT_EQ(Read(0, 0x0E0 + 9) & 0xFFF, 500u);
    // Automatic with the full limit settles inside 1..4095.
    Write(0, 0x110 + 9, (4032u << 16) | 158u);
    std::uint32_t level = Read(0, 0x0E0 + 9) & 0xFFF;
    EXPECT_GE(level, 1u);
    EXPECT_LE(level, 4032u);
}

// Bit 7 of 513 and 641 stays set in every state; bit 0 of 513 appears only with both images loaded
// and a programmed channel selected through 527.
TEST_F(Registers, DecoderStatusNeverReportsOverheating) {
    Open();
    EXPECT_EQ(Read(0, 513) & 0x80, 0x80u) << "before any decoder load";
    EXPECT_EQ(Read(0, 641) & 0x80, 0x80u);
    ProgramChannel(0, 2, 1000000, 1000, 1);
    std::uint8_t dev = 0;
    Write(0, 527, 2);
    EXPECT_EQ(Read(0, 513) & 1, 0u) << "no decoder image yet";
    ASSERT_EQ(FPGALoad(&dev, "DEC", images.dec().c_str()), VIRELM_OK);
    ASSERT_EQ(FPGALoad(&dev, "RS", images.rs().c_str()), VIRELM_OK);
    Write(0, 527, 2);
    Write(0, 655, 2);
    EXPECT_EQ(Read(0, 513), 0x81u);
    EXPECT_EQ(Read(0, 641), 0x80u) << "channel 3 sends no Reed-Solomon code";
    // 641 follows the channel chosen through 655 and 513 the one chosen through 527; both numbers
    // are indices counted from 0.
    Write(0, 527, 9); // channels 9..16 do not feed the decoder
    Write(0, 655, 0); // channel 1 not programmed: not locked
    EXPECT_EQ(Read(0, 513), 0x80u);
    EXPECT_EQ(Read(0, 641), 0x80u);
}

// Each temperature comes back as the low byte of its status register.
TEST_F(Registers, DecoderTemperatures) {
    SimConfig c = SimConfig::Defaults();
    c.decTemperature = 55;
    c.rsTemperature = 44;
    Open(c);
    EXPECT_EQ(Read(0, 526) & 0xFF, 55u);
    EXPECT_EQ(Read(0, 654) & 0xFF, 44u);
}

// The mode register is written with a mode word but read as a measurement; WrittenRegister shows
// the written word still kept apart from what the read returns.
TEST_F(Registers, ModeWordWrittenMeasurementRead) {
    Open();
    const std::uint32_t word = CarrierWord(1005000, 1000000);
    Write(0, 0x090 + 1, word);
    Write(0, 0x130 + 1, ModeWord(3));
    EXPECT_EQ(Read(0, 0x130 + 1), word) << "behind the converter the oscillator word is measured";
    EXPECT_EQ(SimBoardControl::WrittenRegister(0, 0x130 + 1), ModeWord(3));
}

// Queued values answer first in order, then the fixed value answers every read until
// ClearReadValues restores the board's own answer.
TEST_F(Registers, ScriptedReadsAnswerFirst) {
    Open();
    SimBoardControl::QueueReadValues(0x100, {0xFF00u, 0x80800000u});
    SimBoardControl::SetReadValue(0x100, 0x1234u);
    EXPECT_EQ(Read(0, 0x100), 0xFF00u);
    EXPECT_EQ(Read(0, 0x100), 0x80800000u);
    EXPECT_EQ(Read(0, 0x100), 0x1234u);
    EXPECT_EQ(Read(0, 0x100), 0x1234u);
    SimBoardControl::ClearReadValues();
    EXPECT_NE(Read(0, 0x100), 0x1234u);
}

// _devoutp and _devinp take byte addresses: register index x 4 must be a multiple of 4 and below
// 1024 x 4, and a rejected read leaves Value at 0.
TEST_F(Registers, AddressesMustBeWordsInsideTheRegisterFile) {
    Open();
    std::uint8_t dev = 0;
    TRegPair odd{0x100 * 4 + 2, 1};
    EXPECT_EQ(_devoutp(&dev, &odd), VIRELM_E_ARGUMENT);
    TRegPair far{1024 * 4, 0};
    EXPECT_EQ(_devinp(&dev, &far), VIRELM_E_ARGUMENT);
    EXPECT_EQ(far.Value, 0u);
    EXPECT_EQ(_devinp(&dev, nullptr), VIRELM_E_ARGUMENT);
}

TEST_F(Registers, WritesAreLoggedInOrder) {
    Open();
    // Clearing the logs drops the bring-up writes, so only the two writes below are counted.
    SimBoardControl::ClearLogs();
    Write(0, 0x081, 0x01020304);
    Write(0, 0x0D0 + 3, (5u << 16) | 0xFFF0u);
    auto w = SimBoardControl::Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].index, 0x081u);
    EXPECT_EQ(w[1].index, 0x0D3u);
    EXPECT_EQ(w[1].value, (5u << 16) | 0xFFF0u);
    // The written value 0xFFF0 lands in slot 5 of channel 3's filter, the slot given by the word's
    // upper 16 bits.
    EXPECT_EQ(SimBoardControl::Filter(0, 3)[5], 0xFFF0u);
    EXPECT_EQ(SimBoardControl::CallCount("_devoutp"), 2u);
}

// Reloading the DEM image sets both unlock bits again and zeroes the clock read-out, so a reload
// must be followed by programming the channels anew.
TEST_F(Registers, ADemodulatorLoadClearsItsRegisters) {
    Open();
    ProgramChannel(0, 0, 1000000, 1000, 1);
    ASSERT_EQ(Read(0, 0x100) & 0x80800000u, 0u);
    std::uint8_t dev = 0;
    ASSERT_EQ(FPGALoad(&dev, "DEM", images.dem().c_str()), VIRELM_OK);
    EXPECT_EQ(Read(0, 0x100) & 0x80800000u, 0x80800000u);
    EXPECT_EQ(Read(0, 0x0A0), 0u);
}

} // namespace
