// The channel baseband of the IQ capture (format 1), checked with a plain DFT written here: the
// power-law line at P times the carrier offset between the channel and its signal's fixed true
// frequency, the clock lines of a signal slower than the programmed clock, neighbouring signals
// within the band, and the symbol energy to noise density at the symbol instants.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SimTestBoard.h"
#include "platform/virelm/InputSignals.h"

using namespace simtest;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;
using virelm::sim::StreamSettings;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Cplx = std::complex<double>;

std::vector<Cplx> Samples(const Bytes& block) {
    std::vector<Cplx> z(block.size() / 4);
    for (std::size_t k = 0; k < z.size(); ++k) {
        std::int16_t re, im;
        std::memcpy(&re, &block[4 * k], 2);
        std::memcpy(&im, &block[4 * k + 2], 2);
        z[k] = Cplx(re, im);
    }
    return z;
}

// |DFT|^2 of x at bin k (N = x.size()), with a Hann window; a plain sum.
double BinPower(const std::vector<Cplx>& x, double k) {
    const double n = static_cast<double>(x.size());
    Cplx acc = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / n);
        acc += w * x[i] * std::polar(1.0, -2 * M_PI * k * static_cast<double>(i) / n);
    }
    return std::norm(acc);
}

// |DFT|^2 of every bin of x (size a power of two), Hann window: a textbook radix-2 transform.
std::vector<double> PowerSpectrum(std::vector<Cplx> x) {
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i)
        x[i] *= 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const Cplx w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            Cplx wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const Cplx a = x[i + k], b = x[i + k + len / 2] * wk;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
                wk *= w;
            }
        }
    }
    std::vector<double> p(n);
    for (std::size_t k = 0; k < n; ++k)
        p[k] = std::norm(x[k]);
    return p;
}

// Frequency (Hz) of bin k of n at sample rate fs: the upper half negative.
double BinHz(std::size_t k, std::size_t n, double fs) {
    const double kk = k < n / 2 ? static_cast<double>(k) : static_cast<double>(k) - static_cast<double>(n);
    return kk * fs / static_cast<double>(n);
}

// Frequency (Hz) of the strongest bin of the spectrum of x^p; fs the sample rate.
double StrongestLineHz(const std::vector<Cplx>& x, int p, double fs) {
    std::vector<Cplx> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = std::pow(x[i] / 16384.0, p);
    const std::vector<double> s = PowerSpectrum(y);
    const auto best = static_cast<std::size_t>(std::max_element(s.begin(), s.end()) - s.begin());
    return BinHz(best, s.size(), fs);
}

class IqBaseband : public ::testing::Test {
  protected:
    void Open(SimConfig c) {
        SimBoardControl::Reset(c);
        SimBoardControl::SetManualStepping(true);
        BringUp(dev, images);
    }
    void TearDown() override { SimBoardControl::Reset(SimConfig::Defaults()); }
    void TrackingOff(unsigned ch, unsigned modKind) { Write(dev, 0x130 + ch, ModeWord(modKind, true)); }
    // n samples of block `block` of channel ch's baseband capture.
    std::vector<Cplx> Capture(unsigned ch, std::uint64_t block, std::uint32_t samples) {
        Write(dev, 0x160, IqWord(true, false, ch, 1));
        const StreamSettings s = SimBoardControl::Settings(dev, 16);
        EXPECT_EQ(s.kind, virelm::sim::StreamKind::IqBaseband);
        return Samples(SimBoardControl::ExpectedBlock(s, block, samples * 4));
    }
    std::uint8_t dev = 0;
    ImageFolder images;
};

struct TLineCase {
    const char* Name;
    unsigned ModKind; // 0 BPSK, 1 QPSK, 3 8PSK
    int Power;        // the power that removes the modulation
    double RetuneKHz; // channel moved by this after its first carrier
    double LineHz;    // expected: Power x (offset 1500 Hz - retune)
};

class IqBasebandLine : public IqBaseband, public ::testing::WithParamInterface<TLineCase> {};

TEST_P(IqBasebandLine, PowerLawLineAtPTimesTheOffsetFromTheSignal) {
    const TLineCase& c = GetParam();
    SimConfig config = SimConfig::Defaults();
    config.snrDb = 20;
    ASSERT_EQ(config.carrierOffsetHz, 1500.0);
    Open(config);
    const double clockKHz = 100, carrier = 1000000;
    ProgramChannel(dev, 6, carrier, clockKHz, c.ModKind); // the signal: carrier + 1.5 kHz, for good
    if (c.RetuneKHz != 0)
        ProgramChannel(dev, 6, carrier + c.RetuneKHz, clockKHz, c.ModKind);
    TrackingOff(6, c.ModKind);
    const double fs = 2 * clockKHz * 1e3;
    const std::vector<Cplx> x = Capture(6, 3, 2048);
    // Bins of fs / 2048 = 97.7 Hz: the line within one bin.
    EXPECT_NEAR(StrongestLineHz(x, c.Power, fs), c.LineHz, fs / 2048.0);
}

INSTANTIATE_TEST_SUITE_P(
    Modulations, IqBasebandLine,
    ::testing::Values(TLineCase{"Bpsk", 0, 2, 0, 3000}, TLineCase{"Qpsk", 1, 4, 0, 6000},
                      TLineCase{"QpskBelowTheSignal", 1, 4, -2.0, 14000},
                      TLineCase{"EightPsk", 3, 8, 3.5, -16000},
                      // Retuned onto the signal: the line sits at 0, a second retune moves nothing.
                      TLineCase{"QpskOnTheSignal", 1, 4, 1.5, 0}),
    [](const ::testing::TestParamInfo<TLineCase>& info) { return std::string(info.param.Name); });

TEST_F(IqBaseband, CarrierLoopRemovesTheOffsetOnlyWhileTrackingIsOn) {
    Open(SimConfig::Defaults());
    ProgramChannel(dev, 2, 1000000, 100, 1);
    EXPECT_NEAR(StrongestLineHz(Capture(2, 1, 2048), 4, 200e3), 0.0, 200e3 / 2048);
    TrackingOff(2, 1);
    EXPECT_NEAR(StrongestLineHz(Capture(2, 1, 2048), 4, 200e3), 6000.0, 200e3 / 2048);
}

// The carrier loop pulls in a signal within half a clock of the channel (100 kHz clock: 50 kHz)
// and only while tracking is on; beyond that the whole offset stays in the baseband.
TEST_F(IqBaseband, CarrierLoopPullsInWithinHalfAClock) {
    struct {
        double OffsetKHz;
        bool TrackingOff;
        double TrackedKHz, LeftKHz;
    } cases[] = {{10, false, 10, 0},
                 {-49, false, -49, 0},
                 {51, false, 0, 51},
                 {-51, false, 0, -51},
                 {10, true, 0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.OffsetKHz) + (c.TrackingOff ? " kHz, tracking off" : " kHz"));
        SimConfig config = SimConfig::Defaults();
        config.signalKHz[2] = 1000000 + c.OffsetKHz;
        Open(config);
        ProgramChannel(dev, 2, 1000000, 100, 1);
        if (c.TrackingOff)
            TrackingOff(2, 1);
        Write(dev, 0x160, IqWord(true, false, 2, 1));
        const StreamSettings s = SimBoardControl::Settings(dev, 16);
        ASSERT_GE(s.ownSignal, 0);
        // The oscillator word resolves 186.67 MHz / 2^32 = 0.04 Hz.
        EXPECT_NEAR(s.trackedHz, c.TrackedKHz * 1e3, 0.1);
        EXPECT_NEAR(s.basebandOffsetHz, c.LeftKHz * 1e3, 0.1);
        SimBoardControl::Reset(SimConfig::Defaults());
    }
}

TEST_F(IqBaseband, TrueFrequencyFromTheBoardSetting) {
    SimConfig config = SimConfig::Defaults();
    config.snrDb = 20;
    config.signalKHz[4] = 1000010.0; // channel 5: 10 kHz above where the channel is tuned
    Open(config);
    ProgramChannel(dev, 4, 1000000, 100, 1);
    TrackingOff(4, 1);
    EXPECT_NEAR(StrongestLineHz(Capture(4, 0, 2048), 4, 200e3), 40000.0, 200e3 / 2048);

    std::array<double, 16> values{};
    EXPECT_TRUE(virelm::sim::ParseChannelValues("5:1000010;16:140001.5", values));
    EXPECT_EQ(values[4], 1000010.0);
    EXPECT_EQ(values[15], 140001.5);
    for (const char* bad : {"0:100", "17:100", "3:-1", "3", "3:x", "a:1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(virelm::sim::ParseChannelValues(bad, values));
    }
}

// A signal slower than the programmed clock: with the clock set to twice the signal's rate, the
// squared BPSK baseband shows the carrier line at 2 x offset and clock lines one symbol rate on
// either side; half their distance is the signal's clock, as the spectrum's clock button takes it
// from the strongest bins of the outer 40 % of each side. The signal's rate of 50 kHz is the
// channel's first programmed clock or the board setting.
struct TClockCase {
    const char* Name;
    bool FromSetting;
};

class IqBasebandClock : public IqBaseband, public ::testing::WithParamInterface<TClockCase> {};

TEST_P(IqBasebandClock, ClockLinesOfASlowerSignal) {
    SimConfig config = SimConfig::Defaults();
    config.snrDb = 30;
    if (GetParam().FromSetting)
        config.signalClockKHz[1] = 50;
    Open(config);
    if (!GetParam().FromSetting)
        ProgramChannel(dev, 1, 1000000, 50, 0); // the signal: 50 kHz
    ProgramChannel(dev, 1, 1000000, 100, 0);    // the channel: 100 kHz, 200 kHz samples
    TrackingOff(1, 0);
    const double fs = 200e3;
    const std::size_t n = 16384;
    std::vector<double> avg(n, 0.0);
    for (std::uint64_t block = 0; block < 4; ++block) {
        std::vector<Cplx> y = Capture(1, block, n);
        for (Cplx& v : y)
            v = std::pow(v / 16384.0, 2);
        const std::vector<double> p = PowerSpectrum(y);
        for (std::size_t k = 0; k < n; ++k)
            avg[k] += p[k];
    }
    auto strongest = [&](double lo, double hi) {
        double best = -1, at = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const double f = BinHz(k, n, fs);
            if (f >= lo && f <= hi && avg[k] > best) {
                best = avg[k];
                at = f;
            }
        }
        return at;
    };
    const double bin = fs / static_cast<double>(n);
    const double f1 = strongest(-100e3, -20e3), f2 = strongest(20e3, 100e3);
    EXPECT_NEAR(f1, 3000 - 50e3, bin);
    EXPECT_NEAR(f2, 3000 + 50e3, bin);
    EXPECT_NEAR((f2 - f1) / 2, 50e3, bin);
}

INSTANTIATE_TEST_SUITE_P(SignalRate, IqBasebandClock,
                         ::testing::Values(TClockCase{"FirstProgrammedClock", false},
                                           TClockCase{"BoardSetting", true}),
                         [](const ::testing::TestParamInfo<TClockCase>& info) {
                             return std::string(info.param.Name);
                         });

// A neighbour's signal inside the channel's band shows with its width; outside it nothing.
TEST_F(IqBaseband, NeighbouringSignalsWithinTheBand) {
    SimConfig config = SimConfig::Defaults();
    config.snrDb = 30;
    Open(config);
    ProgramChannel(dev, 0, 1000000, 10, 1);  // its own signal: 10 kHz wide at 1000001.5 kHz
    ProgramChannel(dev, 0, 1000000, 200, 1); // the channel: +-200 kHz around 1000000 kHz
    ProgramChannel(dev, 3, 1000120, 40, 1);  // a neighbour at 1000121.5 kHz, 40 kHz wide
    ProgramChannel(dev, 5, 1003000, 40, 1);  // one far outside
    TrackingOff(0, 1);
    const double fs = 400e3;
    const std::size_t n = 2048;
    const std::vector<Cplx> x = Capture(0, 1, n);
    auto power = [&](double hz) { return BinPower(x, hz / fs * static_cast<double>(n)); };
    const double floorBin = power(-150e3);
    EXPECT_GT(10 * std::log10(power(121.5e3) / floorBin), 10.0);
    EXPECT_GT(10 * std::log10(power(121.5e3 + 12e3) / floorBin), 10.0) << "with its width";
    EXPECT_LT(10 * std::log10(power(121.5e3 + 40e3) / floorBin), 3.0) << "and no wider";
}

// At the even samples (symbol instants after the matched filter) the own signal passes through
// its constellation points (128 per unit) with noise at the set Es/N0.
TEST_F(IqBaseband, SymbolEnergyToNoiseDensityAtTheSymbolInstants) {
    for (double snrDb : {8.0, 15.0}) {
        SCOPED_TRACE(snrDb);
        SimConfig config = SimConfig::Defaults();
        config.snrDb = snrDb;
        Open(config);
        ProgramChannel(dev, 7, 1000000, 250, 1);
        const std::vector<Cplx> x = Capture(7, 2, 16384);
        double signal = 0, noise = 0;
        std::size_t count = 0;
        for (std::size_t k = 0; k < x.size(); k += 2) {
            const Cplx v = x[k] / 128.0;
            const Cplx point(v.real() >= 0 ? 71 : -71, v.imag() >= 0 ? 71 : -71);
            signal += std::norm(point);
            noise += std::norm(v - point);
            ++count;
        }
        EXPECT_NEAR(10 * std::log10(signal / noise), snrDb, 0.3);
        SimBoardControl::Reset(SimConfig::Defaults());
    }
}

} // namespace
