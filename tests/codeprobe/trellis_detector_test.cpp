// Pragmatic trellis-coded 8PSK through every carrier rotation and the I/Q exchange.
#include "Detectors.h"
#include "FixturePoints.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fixture;

constexpr std::size_t kSymbols = 131072;

struct TDecisions8psk {
    std::vector<uint8_t> A, B;

    explicit TDecisions8psk(const std::vector<uint8_t>& rec) {
        for (std::size_t k = 0; 2 * k + 1 < rec.size(); ++k) {
            B.push_back(static_cast<uint8_t>(rec[2 * k] >> 1));
            A.push_back(static_cast<uint8_t>(rec[2 * k + 1] >> 1));
        }
    }
};

std::vector<uint8_t> TrellisRecording(int eighthTurns, bool swap, std::size_t symbols) {
    const TBits u = RandomBits(symbols, 40 + eighthTurns), v = RandomBits(symbols, 50 + eighthTurns);
    TPskChannel ch;
    ch.EighthTurns = eighthTurns;
    ch.SwapIQ = swap;
    ch.NoiseSigma = 4;
    ch.NoiseSeed = static_cast<uint32_t>(eighthTurns + 1);
    return ModulatePsk8(TrellisSectors(u, v), ch, symbols);
}

TEST(DetectTrellis23, EveryRotationWithTheOrientationAsResult) {
    // Q as the high coordinate (H = B) gives 1, I as the high coordinate (I and Q exchanged) gives 5; the
    // odd eighth turns need the second table, a quarter turn inverts both label bits, which the check
    // does not see.
    for (int turns = 0; turns < 8; ++turns)
        for (const bool swap : {false, true}) {
            const TDecisions8psk d(TrellisRecording(turns, swap, kSymbols));
            EXPECT_EQ(DetectTrellis23(d.A.data(), d.B.data(), kSymbols), swap ? 5 : 1)
                << turns << " " << swap;
        }
}

TEST(DetectTrellis23, UncodedPointsAndShortStreamsAreNotAccepted) {
    const TBits sectors = RandomBits(3 * kSymbols, 60);
    std::vector<uint8_t> random(kSymbols);
    for (std::size_t k = 0; k < kSymbols; ++k)
        random[k] = static_cast<uint8_t>(sectors[3 * k] << 2 | sectors[3 * k + 1] << 1 | sectors[3 * k + 2]);
    const TDecisions8psk r(ModulatePsk8(random, TPskChannel{}, kSymbols));
    EXPECT_EQ(DetectTrellis23(r.A.data(), r.B.data(), kSymbols), 0);

    // A coded record of exactly 16384 symbols is enough; one fewer is not read at all.
    const TDecisions8psk d(TrellisRecording(0, false, 16384));
    EXPECT_EQ(DetectTrellis23(d.A.data(), d.B.data(), 16384), 1);
    EXPECT_EQ(DetectTrellis23(d.A.data(), d.B.data(), 16383), 0);
}

} // namespace
