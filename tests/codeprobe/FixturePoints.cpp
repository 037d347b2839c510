#include "FixturePoints.h"

#include "FixturePunct.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace fixture {

namespace {

// Owns the recording until Take moves it out, so Take belongs after the last Put and is called
// once.
class TNoisyRecorder {
  public:
    TNoisyRecorder(double sigma, uint32_t seed, std::size_t symbols)
        : Sigma(sigma), Rng(seed), Noise(0.0, sigma > 0 ? sigma : 1.0), Rec(2 * symbols) {}

    void Put(std::size_t k, double i, double q) {
        Rec[2 * k] = Sample(q);
        Rec[2 * k + 1] = Sample(i);
    }

    std::vector<uint8_t> Take() { return std::move(Rec); }

  private:
    uint8_t Sample(double v) {
        if (Sigma > 0)
            v += Noise(Rng);
        // Rounds, clamps to the int8 range and stores the two's complement byte: -64 becomes 0xC0,
        // and 200 clamps to 127, 0x7F.
        return static_cast<uint8_t>(static_cast<int8_t>(std::clamp(std::nearbyint(v), -128.0, 127.0)));
    }

    double Sigma;
    std::mt19937 Rng;
    std::normal_distribution<double> Noise;
    std::vector<uint8_t> Rec;
};

} // namespace

std::vector<uint8_t> ModulatePsk8(std::span<const uint8_t> sectors, const TPskChannel& channel,
                                  std::size_t symbols) {
    if (sectors.size() < symbols)
        throw std::invalid_argument("sectors shorter than the recording");
    TNoisyRecorder rec(channel.NoiseSigma, channel.NoiseSeed, symbols);
    for (std::size_t k = 0; k < symbols; ++k) {
        // Sector s is centred at (s + 0.5) * 45 degrees, and each eighth turn adds 45 more: sector
        // 0 with radius 100 gives I 92.4 and Q 38.3, recorded as 92 and 38.
        const double angle = (sectors[k] + 0.5 + channel.EighthTurns) * std::numbers::pi / 4;
        double i = channel.Radius * std::cos(angle), q = channel.Radius * std::sin(angle);
        if (channel.SwapIQ)
            std::swap(i, q);
        rec.Put(k, i, q);
    }
    return rec.Take();
}

std::vector<uint8_t> TrellisSectors(std::span<const uint8_t> u, std::span<const uint8_t> v) {
    // Indexed by X + 2Y, this gives a sector in 0..3, and adding 4 * v moves to the antipodal
    // sector: X 1, Y 0 is label 1, sector 3, and with v 1 it becomes sector 7.
    static constexpr uint8_t ringOfLabel[4] = {2, 3, 1, 0}; // label 3 in sector 0, 2 in 1, 0 in 2, 1 in 3
    const TBitPair code = EncodeK7(u);
    std::vector<uint8_t> sectors(u.size());
    for (std::size_t k = 0; k < u.size(); ++k)
        sectors[k] = static_cast<uint8_t>(ringOfLabel[code.First[k] + 2 * code.Second[k]] + 4 * v[k]);
    return sectors;
}

std::vector<uint8_t> LabelSectors(std::span<const uint8_t> bits, const uint8_t (&labels)[8]) {
    // Inverts the labelling so that sectorOf[label] is the sector carrying that label; with
    // kGray8psk, label 6 maps to sector 2.
    uint8_t sectorOf[8] = {};
    for (uint8_t k = 0; k < 8; ++k)
        sectorOf[labels[k]] = k;
    // Trailing bits that do not fill a group of three are dropped.
    std::vector<uint8_t> sectors(bits.size() / 3);
    for (std::size_t k = 0; k < sectors.size(); ++k)
        sectors[k] = sectorOf[bits[3 * k] << 2 | bits[3 * k + 1] << 1 | bits[3 * k + 2]];
    return sectors;
}

std::vector<uint8_t> ModulateQam16(std::span<const uint8_t> bits, TQam16Mapping mapping,
                                   const TChannel& channel, std::size_t symbols) {
    if (bits.size() < 4 * symbols)
        throw std::invalid_argument("bits shorter than the recording");
    // AHA: the level of a Gray pair 00, 01, 11, 10.
    static constexpr int grayLevel[4] = {-3, -1, 3, 1};
    TNoisyRecorder rec(channel.NoiseSigma, channel.NoiseSeed, symbols);
    // Normalises negative turns into 0..3: -1 becomes 3 counter-clockwise quarter turns, the same
    // as one clockwise.
    const int turns = ((channel.QuarterTurns % 4) + 4) % 4;
    for (std::size_t k = 0; k < symbols; ++k) {
        const uint8_t* y = &bits[4 * k];
        int i, q;
        if (mapping == TQam16Mapping::En300744) {
            // y0 and y1 set the sign (1 negative) and y2 and y3 the magnitude (1 gives 1, 0 gives
            // 3): bits 0 1 1 0 give I +1, Q -3.
            i = (y[0] ? -1 : 1) * (y[2] ? 1 : 3);
            q = (y[1] ? -1 : 1) * (y[3] ? 1 : 3);
        } else {
            // The first bit pair goes to Q and the second to I: 1 0 then 1 1 give Q +3, I +1.
            q = grayLevel[y[0] << 1 | y[1]];
            i = grayLevel[y[2] << 1 | y[3]];
        }
        for (int t = 0; t < turns; ++t) {
            // A counter-clockwise quarter turn maps (i, q) to (-q, i): (3, 1) becomes (-1, 3).
            const int ni = -q;
            q = i;
            i = ni;
        }
        if (channel.SwapIQ)
            std::swap(i, q);
        // Levels become plus or minus 32 and 96.
        rec.Put(k, 32.0 * i, 32.0 * q);
    }
    return rec.Take();
}

} // namespace fixture
