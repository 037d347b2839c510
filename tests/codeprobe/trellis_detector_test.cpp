// Pragmatic trellis-coded 8PSK through every carrier rotation and the I/Q exchange.
#include "Detectors.h"
#include "FixturePoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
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

// Positions at which the 171/133 check has held at each of the last 16 positions, counted over the labels'
// bits of the first 16384 symbols (X the label's bit 0, Y its bit 1).
int CountClean16(std::span<const uint8_t> labels) {
    // The registers start as 1010101: at position i a delay d reaching before the first symbol reads 1
    // when d - i is odd.
    const auto bit = [&](std::size_t i, unsigned d, unsigned shift) -> unsigned {
        return d <= i ? labels[i - d] >> shift & 1u : (d - i) % 2 == 1;
    };
    std::vector<uint8_t> syndrome;
    for (std::size_t i = 0; i < 16384; ++i) {
        unsigned s = 0;
        for (const unsigned d : {0u, 2u, 3u, 5u, 6u}) // 133 taps on X
            s ^= bit(i, d, 0);
        for (const unsigned d : {0u, 1u, 2u, 3u, 6u}) // 171 taps on Y
            s ^= bit(i, d, 1);
        syndrome.push_back(static_cast<uint8_t>(s));
    }
    int count = 0;
    for (std::size_t i = 15; i < syndrome.size(); ++i)
        count += std::all_of(syndrome.begin() + static_cast<std::ptrdiff_t>(i - 15),
                             syndrome.begin() + static_cast<std::ptrdiff_t>(i + 1),
                             [](uint8_t v) { return v == 0; });
    return count;
}

TEST(DetectTrellis23, CountMustExceedEighty) {
    // Uncoded points with one coded run in them: the run's length sets the first trial's count. Exactly 80
    // counted positions is not enough, 81 is.
    const TBits noise = RandomBits(3 * kSymbols, 61), u = RandomBits(kSymbols, 62),
                v = RandomBits(kSymbols, 63);
    const std::vector<uint8_t> coded = TrellisSectors(u, v);
    static constexpr uint8_t labelOfSector[8] = {3, 2, 0, 1, 3, 2, 0, 1};
    bool seen[2] = {false, false};
    for (std::size_t run = 60; run < 140; ++run) {
        std::vector<uint8_t> sectors(kSymbols), labels(kSymbols);
        for (std::size_t k = 0; k < kSymbols; ++k) {
            sectors[k] =
                k >= 4000 && k < 4000 + run
                    ? coded[k]
                    : static_cast<uint8_t>(noise[3 * k] << 2 | noise[3 * k + 1] << 1 | noise[3 * k + 2]);
            labels[k] = labelOfSector[sectors[k]];
        }
        const int count = CountClean16(labels);
        if (count != 80 && count != 81)
            continue;
        seen[count - 80] = true;
        const TDecisions8psk d(ModulatePsk8(sectors, TPskChannel{}, kSymbols));
        EXPECT_EQ(DetectTrellis23(d.A.data(), d.B.data(), kSymbols), count == 81 ? 1 : 0) << "run " << run;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

} // namespace
