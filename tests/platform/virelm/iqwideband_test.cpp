// The wideband ADC samples of the IQ capture (format 2), measured here with a plain averaged
// periodogram: every channel's signal sits at its true frequency with its width, where the
// panorama's frequency mapping of each input mode expects it, and stays there when the channel
// is retuned.
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SimTestBoard.h"

using namespace simtest;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;
using virelm::sim::StreamKind;

namespace {

constexpr double kOffsetHz = 1500; // VIRELM_CARRIER_OFFSET_HZ default

class IqWideband : public ::testing::Test {
  protected:
    void Open(double converterKHz, SimConfig c = SimConfig::Defaults()) {
        c.snrDb = 30;
        SimBoardControl::Reset(c);
        SimBoardControl::SetManualStepping(true);
        BringUp(dev, images, converterKHz);
        central = converterKHz;
    }
    void TearDown() override { SimBoardControl::Reset(SimConfig::Defaults()); }

    // The ADC samples of capture blocks 0 and 1.
    void Capture() {
        Write(dev, 0x160, IqWord(true, false, 0, 2));
        const auto s = SimBoardControl::Settings(dev, 16);
        ASSERT_EQ(s.kind, StreamKind::IqWideband);
        x.clear();
        for (std::uint64_t block = 0; block < 2; ++block) {
            const auto bytes = SimBoardControl::ExpectedBlock(s, block, 131072);
            for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
                std::int16_t v;
                std::memcpy(&v, &bytes[k], 2);
                x.push_back(v);
            }
        }
    }
    // Power density near ADC frequency f (Hz): Hann-windowed 4096-sample segments, averaged over
    // the segments and over f and its two neighbouring bins.
    double Density(double f) const {
        const std::size_t seg = 4096;
        double sum = 0;
        for (double df : {-kFs / seg, 0.0, kFs / seg})
            for (std::size_t s0 = 0; s0 + seg <= x.size(); s0 += seg) {
                std::complex<double> acc = 0, rot = 1;
                const std::complex<double> step = std::polar(1.0, -2 * M_PI * (f + df) / kFs);
                for (std::size_t i = 0; i < seg; ++i) {
                    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / seg);
                    acc += w * x[s0 + i] * rot;
                    rot *= step;
                }
                sum += std::norm(acc);
            }
        return sum;
    }
    double Db(double a, double b) const { return 10 * std::log10(Density(a) / Density(b)); }

    std::uint8_t dev = 0;
    ImageFolder images;
    double central = 0;
    std::vector<double> x;
};

struct TModeCase {
    const char* Name;
    double ConverterKHz; // 1000000: L-band behind the converter; 140000, 70000: IF input
    double CarrierKHz;
    double ClockKHz;
    // Where the panorama of that mode shows the carrier: ADC frequency, Hz.
    double (*AdcHz)(double inputHz, double centralKHz);
};

// The panorama's mappings: L-band bin 8192 (a quarter of the ADC rate) is the central frequency;
// IF 140 shows the second Nyquist zone and IF 70 the first, each bin at its own input frequency.
double LBandAdc(double inputHz, double centralKHz) {
    return kFs / 4 + (inputHz - centralKHz * 1e3);
}
double IfAdc(double inputHz, double) {
    return inputHz;
}

class IqWidebandMode : public IqWideband, public ::testing::WithParamInterface<TModeCase> {};

TEST_P(IqWidebandMode, SignalAtItsFrequencyWithItsWidth) {
    const TModeCase& c = GetParam();
    Open(c.ConverterKHz);
    ProgramChannel(dev, 4, c.CarrierKHz, c.ClockKHz, 1, c.ConverterKHz);
    Capture();
    const double r = c.ClockKHz * 1e3;
    const double f0 = c.AdcHz(c.CarrierKHz * 1e3 + kOffsetHz, c.ConverterKHz);
    // Flat inside, nothing beyond (1 + 0.35) / 2 of the rate from the centre.
    EXPECT_NEAR(Db(f0 + 0.3 * r, f0 - 0.3 * r), 0.0, 1.5);
    EXPECT_GT(Db(f0, f0 + 0.9 * r), 20.0);
    EXPECT_GT(Db(f0, f0 - 0.9 * r), 20.0);
    EXPECT_GT(Db(f0, f0 + 1.5 * r), 20.0);
    // Half power at +-rate/2 (root-raised cosine): cursors on those edges measure the clock.
    const double centre = 0.5 * (Density(f0 - 0.2 * r) + Density(f0 + 0.2 * r));
    EXPECT_NEAR(10 * std::log10(Density(f0 + 0.5 * r) / centre), -3.0, 1.5);
    EXPECT_NEAR(10 * std::log10(Density(f0 - 0.5 * r) / centre), -3.0, 1.5);
}

INSTANTIATE_TEST_SUITE_P(InputModes, IqWidebandMode,
                         ::testing::Values(TModeCase{"LBand", 1000000, 1010000, 1000, LBandAdc},
                                           TModeCase{"LBandBelowCentre", 1450000, 1425000, 1400, LBandAdc},
                                           TModeCase{"If140", 140000, 150000, 1000, IfAdc},
                                           TModeCase{"If70", 70000, 60000, 1200, IfAdc}),
                         [](const ::testing::TestParamInfo<TModeCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(IqWideband, RetuningMovesTheChannelNotItsSignal) {
    Open(1000000);
    ProgramChannel(dev, 0, 1000000, 1000, 1);
    ProgramChannel(dev, 0, 1005000, 1000, 1); // retuned 5 MHz up
    ProgramChannel(dev, 2, 1012000, 500, 0);  // a second signal, BPSK
    Capture();
    const double first = LBandAdc(1000000e3 + kOffsetHz, 1000000);
    const double moved = LBandAdc(1005000e3 + kOffsetHz, 1000000);
    const double second = LBandAdc(1012000e3 + kOffsetHz, 1000000);
    const double noise = LBandAdc(1020000e3, 1000000);
    EXPECT_GT(Db(first, noise), 20.0);
    EXPECT_LT(std::fabs(Db(moved, noise)), 1.5) << "nothing where the channel was moved to";
    EXPECT_GT(Db(second, noise), 20.0);
    EXPECT_GT(Db(second + 0.2e6, noise), 20.0) << "the second signal has its own width";
    EXPECT_LT(Db(second + 0.45e6, noise), 3.0);
}

// Each input mode keeps its own true frequency: after a detour through the IF input, where the
// channel's first IF carrier places its signal, the L-band signal is where it was, however the
// channel has been retuned meanwhile.
TEST_F(IqWideband, EachInputModeKeepsItsSignal) {
    Open(1000000);
    ProgramChannel(dev, 0, 1000000, 1000, 1);
    const auto tune = [&](double kHz) {
        double hz = kHz * 1e3;
        ASSERT_EQ(SetCarrierMulti(&dev, &hz), VIRELM_OK);
    };
    tune(140000);
    ProgramChannel(dev, 0, 150000, 1000, 1, 140000);
    ProgramChannel(dev, 0, 152000, 1000, 1, 140000);
    Capture();
    EXPECT_GT(Db(IfAdc(150000e3 + kOffsetHz, 0), IfAdc(160000e3, 0)), 20.0);
    EXPECT_LT(std::fabs(Db(IfAdc(152000e3 + kOffsetHz, 0), IfAdc(160000e3, 0))), 1.5);
    tune(1000000);
    ProgramChannel(dev, 0, 1007000, 1000, 1);
    Capture();
    const double noise = LBandAdc(1020000e3, 1000000);
    EXPECT_GT(Db(LBandAdc(1000000e3 + kOffsetHz, 1000000), noise), 20.0);
    EXPECT_LT(std::fabs(Db(LBandAdc(1007000e3 + kOffsetHz, 1000000), noise)), 1.5);
}

// Which transmitters the input holds: one per channel with a carrier, channels whose signals
// coincide in frequency and rate counted once, and none faster than a quarter of the ADC rate
// (46666.67 kHz), which the ADC could not carry.
struct TCountCase {
    const char* Name;
    double SecondCarrierKHz; // channel 2's carrier; 0: not programmed
    double SecondClockKHz;
    double SecondSignalClockKHz; // VIRELM_SIGNAL_CLOCK_KHZ for channel 2; 0: none
    std::uint32_t Signals;
};

class IqWidebandCount : public IqWideband, public ::testing::WithParamInterface<TCountCase> {};

TEST_P(IqWidebandCount, TransmittersAtTheInput) {
    const TCountCase& c = GetParam();
    SimConfig config = SimConfig::Defaults();
    config.signalClockKHz[1] = c.SecondSignalClockKHz;
    Open(1000000, config);
    ProgramChannel(dev, 0, 1000000, 1000, 1);
    if (c.SecondCarrierKHz > 0)
        ProgramChannel(dev, 1, c.SecondCarrierKHz, c.SecondClockKHz, 1);
    Write(dev, 0x160, IqWord(true, false, 1, 2));
    EXPECT_EQ(SimBoardControl::Settings(dev, 16).signalCount, c.Signals);
}

INSTANTIATE_TEST_SUITE_P(Signals, IqWidebandCount,
                         ::testing::Values(TCountCase{"OneChannel", 0, 0, 0, 1},
                                           TCountCase{"TwoChannels", 1005000, 1000, 0, 2},
                                           TCountCase{"SameFrequencyAndRate", 1000000, 1000, 0, 1},
                                           TCountCase{"SameFrequencyOtherRate", 1000000, 500, 0, 2},
                                           TCountCase{"RateBelowAQuarterOfTheAdc", 1005000, 1000, 46000, 2},
                                           TCountCase{"RateAboveAQuarterOfTheAdc", 1005000, 1000, 47000, 1}),
                         [](const ::testing::TestParamInfo<TCountCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
