// What the streams carry, checked independently of the generators: the convolutional code of
// the demodulator stream (recovered and re-encoded here), the signal-to-noise ratio, the
// capture words, the baseband carrier offset, the wideband lines, packing and decoder output.
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "SimTestBoard.h"

using namespace simtest;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;
using virelm::sim::StreamKind;
using virelm::sim::StreamSettings;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test starts from a reset board brought up at 60 dB with manual stepping; TearDown resets to
// defaults so a changed signal-to-noise ratio does not reach the next test.
class Signals : public ::testing::Test {
  protected:
    void SetUp() override { Open(60.0); }
    void TearDown() override { SimBoardControl::Reset(SimConfig::Defaults()); }
    // snrDb 60: the soft samples are the constellation points, rounded.
    void Open(double snrDb) {
        // Open may be called again within a test to change the ratio; the reset drops channel
        // programming, so tests programme their channels again after it.
        SimConfig c = SimConfig::Defaults();
        c.snrDb = snrDb;
        SimBoardControl::Reset(c);
        SimBoardControl::SetManualStepping(true);
        BringUp(dev, images);
    }
    // Settings of channel ch's demodulator stream with output type `type`.
    StreamSettings Demod(unsigned ch, unsigned type, unsigned items) {
        // Writes the channel's output word at 0x170 + ch, then reads back the settings that
        // ExpectedBlock works from.
        Write(dev, 0x170 + ch, OutputWord(type, true, items));
        return SimBoardControl::Settings(dev, ch);
    }
    StreamSettings Iq(unsigned ch, unsigned format, bool trackingOff = false) {
        // The register's written value is read back so that setting bit 7 keeps its other bits.
        if (trackingOff)
            Write(dev, 0x130 + ch, SimBoardControl::WrittenRegister(dev, 0x130 + ch) | (1u << 7));
        Write(dev, 0x160, IqWord(true, false, ch, format));
        // The IQ stream's settings are read as stream 16, after the channel streams 0 to 15.
        return SimBoardControl::Settings(dev, 16);
    }
    std::uint8_t dev = 0;
    ImageFolder images;
};

// Data bits from the 171 output (constant term 1): u[k] = x[k] ^ u[k-1] ^ u[k-2] ^ u[k-3] ^ u[k-6],
// the encoder starting from the zero state.
std::vector<int> Recover171(const std::vector<int>& x) {
    std::vector<int> u(x.size());
    // Negative indices read 0, the zero start state; u must be filled in rising k because each
    // term uses earlier u.
    auto at = [&](long k) { return k < 0 ? 0 : u[k]; };
    for (long k = 0; k < static_cast<long>(x.size()); ++k)
        u[k] = x[k] ^ at(k - 1) ^ at(k - 2) ^ at(k - 3) ^ at(k - 6);
    return u;
}

// The 133 output of data bits u: 1 + D^2 + D^3 + D^5 + D^6.
std::vector<int> Encode133(const std::vector<int>& u) {
    std::vector<int> y(u.size());
    auto at = [&](long k) { return k < 0 ? 0 : u[k]; };
    for (long k = 0; k < static_cast<long>(u.size()); ++k)
        y[k] = at(k) ^ at(k - 2) ^ at(k - 3) ^ at(k - 5) ^ at(k - 6);
    return y;
}

// Hard decisions of the analyser: 1 when the signed sample is zero or positive.
int Decide(std::uint8_t sample) {
    // Only the sign bit counts, so 0x00 decides 1 and 0x80 (-128) decides 0.
    return (sample & 0x80) ? 0 : 1;
}

TEST_F(Signals, QpskSoftSymbolsCarryTheK7Code171And133) {
    ProgramChannel(dev, 0, 1000000, 1000, 1);
    auto s = Demod(0, 7, 2);
    ASSERT_EQ(s.kind, StreamKind::DemodSoft);
    // Blocks 0 to 2 of 4096 bytes, as a recording would hold them.
    Bytes rec;
    // Three blocks are joined so the code is checked across block boundaries: recovery starts from
    // the zero state only once, at block 0.
    for (int n = 0; n < 3; ++n) {
        Bytes b = SimBoardControl::ExpectedBlock(s, n, 4096);
        rec.insert(rec.end(), b.begin(), b.end());
    }
    std::vector<int> a, b;
    // Each symbol is two bytes, B first; the k + 1 bound skips an odd trailing byte.
    for (size_t k = 0; k + 1 < rec.size(); k += 2) {
        b.push_back(Decide(rec[k]));     // byte 2k: B
        a.push_back(Decide(rec[k + 1])); // byte 2k+1: A
    }
    std::vector<int> u = Recover171(a);
    EXPECT_EQ(Encode133(u), b) << "B is the 133 output of the data that A carries through 171";
    double ones = 0;
    for (int bit : u)
        ones += bit;
    // Requiring between 45 and 55 percent ones rules out all-zero data, which would pass the code
    // check trivially.
    EXPECT_NEAR(ones / u.size(), 0.5, 0.05) << "random data, not a constant";
}

TEST_F(Signals, QpskAtTheSetSignalToNoiseRatio) {
    ProgramChannel(dev, 1, 1000000, 1000, 1);
    // Both recordings come from the same settings and block number, so the clean decisions stand
    // for the transmitted symbols.
    const Bytes clean = SimBoardControl::ExpectedBlock(Demod(1, 7, 2), 0, 131072);
    Open(12.0);
    ProgramChannel(dev, 1, 1000000, 1000, 1);
    const Bytes noisy = SimBoardControl::ExpectedBlock(Demod(1, 7, 2), 0, 131072);
    // Decision-directed estimate: mean magnitude squared over variance, both components.
    double sum = 0, sum2 = 0;
    size_t errors = 0;
    for (size_t k = 0; k < noisy.size(); ++k) {
        // Multiplying by the transmitted sign folds every sample onto the positive side, so mean
        // is the amplitude and var the noise power per component.
        double v = static_cast<std::int8_t>(noisy[k]) * (Decide(clean[k]) ? 1.0 : -1.0);
        sum += v;
        sum2 += v * v;
        errors += Decide(noisy[k]) != Decide(clean[k]);
    }
    const double n = static_cast<double>(noisy.size());
    const double mean = sum / n, var = sum2 / n - mean * mean;
    // The factors 2 turn per-component powers into complex symbol power over complex noise power;
    // they cancel, leaving mean²/var in dB.
    EXPECT_NEAR(10 * std::log10(2 * mean * mean / (2 * var)), 12.0, 0.3);
    EXPECT_GT(errors, 0u) << "noise is there";
    // At least one wrong decision, but fewer than 131 in 131072.
    EXPECT_LT(static_cast<double>(errors) / n, 1e-3);
}

TEST_F(Signals, BpskCarriesBothCodeOutputsOneAfterTheOtherInA) {
    ProgramChannel(dev, 2, 1000000, 500, 0);
    const Bytes rec = SimBoardControl::ExpectedBlock(Demod(2, 7, 2), 0, 16384);
    std::vector<int> x, y;
    // BPSK sends each coded bit pair as two symbols, so four bytes make one pair with A at k + 1
    // and k + 3.
    for (size_t k = 0; k + 3 < rec.size(); k += 4) {
        x.push_back(Decide(rec[k + 1])); // A of symbol 2t: the 171 output
        y.push_back(Decide(rec[k + 3])); // A of symbol 2t + 1: the 133 output
        EXPECT_EQ(rec[k], 0) << "Q of BPSK is zero without noise";
    }
    EXPECT_EQ(Encode133(Recover171(x)), y);
}

TEST_F(Signals, EightPskPointsOnTheirCircle) {
    ProgramChannel(dev, 3, 1000000, 500, 3);
    const Bytes rec = SimBoardControl::ExpectedBlock(Demod(3, 7, 2), 0, 4096);
    std::vector<int> seen(8, 0);
    for (size_t k = 0; k + 1 < rec.size(); k += 2) {
        double i = static_cast<std::int8_t>(rec[k + 1]), q = static_cast<std::int8_t>(rec[k]);
        EXPECT_NEAR(std::hypot(i, q), 100.0, 1.0);
        // Points lie at 22.5° plus multiples of 45°, so this gives a near integer; the 0.02
        // tolerance allows 0.9°.
        double octant = (std::atan2(q, i) * 180 / M_PI - 22.5) / 45.0;
        EXPECT_NEAR(octant, std::round(octant), 0.02);
        // Adding 8 maps the rounded octants -4..4 into 0..7: -157.5° gives -180/45 = -4, counted
        // as 4. Every one of the eight points must turn up in 2048 symbols.
        seen[(static_cast<int>(std::round(octant)) + 8) % 8]++;
    }
    for (int c : seen)
        EXPECT_GT(c, 0);
}

TEST_F(Signals, CaptureWordsHoldTheChannelsSoftSymbols) {
    ProgramChannel(dev, 3, 1000000, 1000, 1);
    const Bytes soft = SimBoardControl::ExpectedBlock(Demod(3, 7, 2), 0, 2048); // 1024 symbols
    // Capture words take 8 bytes per symbol, so 8192 bytes cover the same 1024 symbols as the 2048
    // soft bytes.
    const Bytes words = SimBoardControl::ExpectedBlock(Iq(3, 0), 0, 8192);      // 1024 symbols
    for (size_t k = 0; k < 1024; ++k) {
        std::uint32_t a, b;
        std::memcpy(&a, &words[8 * k], 4);
        std::memcpy(&b, &words[8 * k + 4], 4);
        // ASSERT ends the loop at the first word whose bit 0 is clear.
        ASSERT_EQ(a & 1, 1u) << k;
        EXPECT_EQ(static_cast<std::uint8_t>(a >> 24), soft[2 * k + 1]) << "I = A sample";
        EXPECT_EQ(static_cast<std::uint8_t>(a >> 16), soft[2 * k]) << "Q = B sample";
        EXPECT_EQ(b & 0xFF, soft[2 * k]) << "Q again in B's low byte";
    }
}

TEST_F(Signals, EightQamCaptureWordsAreMarkedValid) {
    ProgramChannel(dev, 4, 1000000, 1000, 5);
    const Bytes words = SimBoardControl::ExpectedBlock(Iq(4, 0), 0, 4096);
    for (size_t k = 0; k < words.size(); k += 8)
        EXPECT_EQ(words[k + 2] & 1, 1) << "bit 16 of A";
}

// Carrier offset per symbol from the fourth power of the QPSK baseband's symbol samples.
double OffsetHz(const Bytes& block, double clockHz) {
    std::complex<double> acc = 0, prev;
    // The 16-bit baseband runs at twice the clock, so every other 4-byte sample gives one sample
    // per symbol.
    for (size_t n = 0; n + 3 < block.size(); n += 8) { // even samples: 4 bytes each, every other one
        std::int16_t re, im;
        std::memcpy(&re, &block[n], 2);
        std::memcpy(&im, &block[n + 2], 2);
        // The fourth power removes QPSK's quarter-turn phase steps and keeps four times the
        // carrier's phase.
        std::complex<double> z4 = std::pow(std::complex<double>(re, im), 4);
        if (n)
            acc += z4 * std::conj(prev);
        prev = z4;
    }
    // Dividing by 4 undoes the fourth power and by 2π gives cycles per symbol; times the symbol
    // rate gives Hz. A 10 Hz offset at 100 kHz turns z4 by 8π·1e-4 per symbol, and
    // 8π·1e-4/4/2π·1e5 = 10. Only offsets below clockHz/8 in magnitude, 12.5 kHz here, come out
    // unambiguous.
    return std::arg(acc) / 4 / (2 * M_PI) * clockHz;
}

TEST_F(Signals, BasebandShowsTheCarrierOffsetWhileTrackingIsOff) {
    ProgramChannel(dev, 6, 1000000, 100, 1);
    const double offset = SimBoardControl::Config().carrierOffsetHz;
    // A zero offset would make the two checks below indistinguishable.
    ASSERT_NE(offset, 0.0);
    // 100e3 matches the 100 kHz clock programmed above; with tracking on, the offset is gone.
    EXPECT_NEAR(OffsetHz(SimBoardControl::ExpectedBlock(Iq(6, 1), 2, 131072), 100e3), 0.0, 1.0);
    EXPECT_NEAR(OffsetHz(SimBoardControl::ExpectedBlock(Iq(6, 1, true), 2, 131072), 100e3), offset, 1.0);
}

double LinePower(const Bytes& block, double f) {
    std::complex<double> acc = 0;
    const size_t n = block.size() / 2;
    // A single DFT bin at f over real samples taken at the rate kFs; its squared magnitude is the
    // line's power.
    for (size_t k = 0; k < n; ++k) {
        std::int16_t v;
        std::memcpy(&v, &block[2 * k], 2);
        acc += static_cast<double>(v) * std::polar(1.0, -2 * M_PI * f * static_cast<double>(k) / kFs);
    }
    return std::norm(acc);
}

TEST_F(Signals, WidebandSamplesHaveLinesAtTheCarriers) {
    const double offset = SimBoardControl::Config().carrierOffsetHz;
    ProgramChannel(dev, 0, 1000000, 1000, 1);
    ProgramChannel(dev, 5, 1020000, 1000, 1);
    const Bytes block = SimBoardControl::ExpectedBlock(Iq(0, 2), 1, 131072);
    // The carrier word is a phase step on a 2^32 scale, so times kFs/2^32 it gives Hz; the
    // configured offset shifts both lines alike.
    const double f0 = CarrierWord(1000000, 1000000) * kFs / 4294967296.0 + offset;
    const double f5 = CarrierWord(1020000, 1000000) * kFs / 4294967296.0 + offset;
    // The floor is probed 7.3 MHz above f0, clear of both carriers, which are 20 MHz apart.
    const double floor = LinePower(block, f0 + 7.3e6);
    EXPECT_GT(10 * std::log10(LinePower(block, f0) / floor), 40.0);
    EXPECT_GT(10 * std::log10(LinePower(block, f5) / floor), 40.0);
    EXPECT_NEAR(f5 - f0, 20e6, 1.0) << "20 MHz apart, as the carriers";
}

TEST_F(Signals, IntermediateFrequencyLineAt140MHz) {
    // Open resets the board, so the carrier and then channel 2 are set after it.
    Open(60.0);
    double hz = 140e6;
    ASSERT_EQ(SetCarrierMulti(&dev, &hz), VIRELM_OK);
    ProgramChannel(dev, 2, 140000, 1000, 1, 140000);
    const Bytes block = SimBoardControl::ExpectedBlock(Iq(2, 2), 0, 131072);
    const double offset = SimBoardControl::Config().carrierOffsetHz;
    const double floor = LinePower(block, 140e6 + offset + 5.1e6);
    EXPECT_GT(10 * std::log10(LinePower(block, 140e6 + offset) / floor), 40.0);
}

std::vector<std::uint32_t> Words(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Bytes short of a whole word are dropped, and a missing file gives no words, which the size
    // assertion catches.
    std::vector<std::uint32_t> w(b.size() / 4);
    std::memcpy(w.data(), b.data(), w.size() * 4);
    return w;
}

TEST_F(Signals, PackedQpskThroughTheInstalledPackTable) {
    Open(12.0);
    ProgramChannel(dev, 7, 1000000, 1000, 1);
    EXPECT_EQ(SimBoardControl::ExpectedBlock(Demod(7, 2, 16), 0, 64), Bytes(64, 0)) << "no table loaded yet";
    const auto table = Words(std::string(VIRELM_RESOURCES_DIR) + "/Firmware/DMDPack/OPM_4.DAT");
    ASSERT_EQ(table.size(), 256u);
    // Each table word goes to register 0x081 in file order; each word carries its own index in
    // bits 23..16.
    for (std::uint32_t w : table)
        Write(dev, 0x081, w);
    // 256 bytes hold 64 words of 16 two-bit labels, 1024 symbols; block 3 covers symbols 3072 to
    // 4095, as does block 3 of the 2048-byte soft stream at two bytes per symbol.
    const Bytes packed = SimBoardControl::ExpectedBlock(Demod(7, 2, 16), 3, 256); // 64 words, 1024 symbols
    const Bytes soft = SimBoardControl::ExpectedBlock(Demod(7, 7, 2), 3, 2048);   // the same 1024 symbols
    for (size_t w = 0; w < 64; ++w) {
        std::uint32_t word;
        std::memcpy(&word, &packed[4 * w], 4);
        for (size_t j = 0; j < 16; ++j) {
            size_t k = 16 * w + j;
            // At 12 dB some decisions are wrong, yet the packer must match the sign decisions: bit
            // 1 from A and bit 0 from B, as in OPM_4 where I ≥ 0 gives 2 and Q ≥ 0 gives 1.
            std::uint32_t label = (Decide(soft[2 * k + 1]) << 1) | Decide(soft[2 * k]);
            // Symbol j of a word sits in bits 2j and 2j + 1, the first symbol lowest.
            ASSERT_EQ((word >> (2 * j)) & 3, label) << "symbol " << k;
        }
    }
}

TEST_F(Signals, DecoderOutputIsTheDataTheCodeCarries) {
    ProgramChannel(dev, 0, 1000000, 1000, 1);
    // Channel 9 is programmed like channel 0, so the check at the end shows that only channel 0
    // yields decoded output.
    ProgramChannel(dev, 9, 1000000, 1000, 1);
    EXPECT_EQ(SimBoardControl::ExpectedBlock(Demod(0, 8, 32), 0, 64), Bytes(64, 0)) << "no decoder loaded";
    ASSERT_EQ(FPGALoad(&dev, "DEC", images.dec().c_str()), VIRELM_OK);
    const Bytes decoded = SimBoardControl::ExpectedBlock(Demod(0, 8, 32), 0, 512); // 4096 bits
    const Bytes soft = SimBoardControl::ExpectedBlock(Demod(0, 7, 2), 0, 8192);    // 4096 symbols
    std::vector<int> a;
    for (size_t k = 0; k < 4096; ++k)
        a.push_back(Decide(soft[2 * k + 1]));
    // At 60 dB the hard decisions carry no errors, so the data recovered from A alone is what the
    // decoder must put out.
    const std::vector<int> u = Recover171(a);
    for (size_t k = 0; k < 4096; ++k)
        ASSERT_EQ((decoded[k / 8] >> (7 - k % 8)) & 1, u[k]) << "bit " << k;
    EXPECT_EQ(SimBoardControl::ExpectedBlock(Demod(9, 8, 32), 0, 64), Bytes(64, 0))
        << "channel 10 has no decoder";
}

} // namespace
