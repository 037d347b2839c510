// Register-word arithmetic. The expected words were computed apart from this code with exact
// rational arithmetic and ties-to-even rounding.
#include "DemodMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr long double Fs = 186666667.0L;

TEST(DemodMath, RoundingIsHalfToEvenAndKeepsTheLow32Bits) {
    EXPECT_EQ(demod::RoundLow32(2.5L), 2u);
    EXPECT_EQ(demod::RoundLow32(3.5L), 4u);
    EXPECT_EQ(demod::RoundLow32(-0.5L), 0u);
    EXPECT_EQ(demod::RoundLow32(-1.0L), 0xFFFFFFFFu);
    EXPECT_EQ(demod::RoundLow32(4294967296.0L + 5), 5u);
    EXPECT_EQ(demod::RoundLow32(std::numeric_limits<long double>::quiet_NaN()), 0u);
    EXPECT_EQ(demod::RoundLow32(std::numeric_limits<long double>::infinity()), 0u);
}

TEST(DemodMath, CarrierWords) {
    const struct {
        double Carrier, Central;
        std::uint32_t Word;
    } cases[] = {
        {70000, 1000000, 1610612733u},   // $5FFFFFFD
        {140000, 1000000, 3221225466u},  // $BFFFFFFA
        {1000000, 1000000, 1073741830u}, // $40000006
        {1010000, 1000000, 1303829363u}, {47000, 0, 1081411407u},
        {176000, 0, 4049540586u},        {199999, 1000000, 306760361u}, // still the IF formula
        {200000, 1000000, 4141575645u}, // the L-band formula, negative before the low 32 bits
        {950000, 2150000, 3528008905u},  {2150000, 950000, 2914442050u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(demod::CarrierWord(c.Carrier, c.Central), c.Word) << c.Carrier << " kHz";
}

struct ClockCase {
    double KHz;
    std::uint16_t Diap, Kdec, KShift;
    std::uint32_t Word;
};

TEST(DemodMath, ClockPathTable) {
    const ClockCase cases[] = {
        {1000, 15, 1, 0, 0xBABE2BE3u}, // word 46017507, ratio 46
        {1457, 15, 1, 0, 0x83FF1053u}, // ratio 32
        {1458, 15, 1, 0, 0x83FFC415u},     {729.2, 15, 1, 0, 0xFE0005FEu},   {500, 14, 2, 1, 0xBABE2BE3u},
        {364.6, 14, 2, 1, 0xFE0005FEu},    {100, 12, 8, 3, 0xEA31BCB5u},     {10, 8, 128, 7, 0x9382C789u},
        {2.9, 7, 256, 8, 0xFA094AC5u},     {0.36, 4, 2048, 11, 0xFE05B26Bu}, {0.3, 3, 4096, 12, 0x975ED408u},
        {0.179, 3, 4096, 12, 0xFE02D224u},
    };
    for (const ClockCase& c : cases) {
        const demod::TClockPath p = demod::ClockPath(c.KHz, 4);
        EXPECT_EQ(p.Diap, c.Diap) << c.KHz;
        EXPECT_EQ(p.Kdec, c.Kdec) << c.KHz;
        EXPECT_EQ(p.KShift, c.KShift) << c.KHz;
        EXPECT_EQ(p.Word, c.Word) << c.KHz;
    }
}

TEST(DemodMath, DecimationBoundariesAreStrict) {
    for (int k = 0; k < 12; ++k) {
        const long double bound = Fs / std::ldexp(1.0L, 8 + k);
        // Exactly on the bound: the next row.
        const demod::TClockPath at = demod::ClockPathHz(bound, 4);
        EXPECT_EQ(at.KShift, k + 1) << "k " << k;
        EXPECT_EQ(at.Kdec, 1u << (k + 1));
        EXPECT_EQ(at.Diap, 15 - (k + 1));
        // The oscillator word reaches 2^26 there; it is held below it, out of the ratio field.
        EXPECT_EQ(at.Word, 0x83FFFFFFu) << "k " << k;
        // Just above it: this row.
        const demod::TClockPath above = demod::ClockPathHz(std::nextafter(bound, 2 * bound), 4);
        EXPECT_EQ(above.KShift, k) << "k " << k;
        EXPECT_EQ(above.Word >> 26, 63u) << "k " << k;
    }
}

TEST(DemodMath, ClocksOutsideTheTableAreLimitedToIt) {
    // At or below Fs / 2^20, zero, negative and not-a-number: the last row at its lowest clock.
    for (long double hz :
         {Fs / 1048576.0L, 178.0L, 0.0L, -5.0L, std::numeric_limits<long double>::quiet_NaN()}) {
        const demod::TClockPath p = demod::ClockPathHz(hz, 4);
        EXPECT_EQ(p.KShift, 12) << double(hz);
        EXPECT_EQ(p.Kdec, 4096) << double(hz);
        EXPECT_EQ(p.Diap, 3) << double(hz);
        EXPECT_EQ(p.Word, 0xFE000000u) << double(hz); // word 2^25, ratio 63
    }
    // Above Fs / 128 the word would pass its 26 bits: held at the top of the first row.
    for (double khz : {1458.34, 2000.0, 1e9}) {
        const demod::TClockPath p = demod::ClockPath(khz, 4);
        EXPECT_EQ(p.KShift, 0) << khz;
        EXPECT_EQ(p.Word, 0x83FFFFFFu) << khz;
    }
}

TEST(DemodMath, FilterWordsRoundHalfToEvenIntoSixteenBits) {
    const struct {
        std::uint32_t I;
        double X;
        std::uint32_t Word;
    } cases[] = {
        {0, 0.5 / 2048, 0x00000000u},  {1, 1.5 / 2048, 0x00010002u}, {2, 2.5 / 2048, 0x00020002u},
        {3, -1.5 / 2048, 0x0003FFFEu}, {4, -1.0, 0x0004F800u},       {5, 16.0, 0x00058000u},
        {6, 32.0, 0x00060000u},        {31, 0.25, 0x001F0200u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(demod::FilterWord(c.I, c.X), c.Word) << c.I;
}

TEST(DemodMath, MeasurementsInvertTheProgrammedWords) {
    // Carrier: the measured value of a programmed L-band word is the carrier, within one step.
    for (double carrier : {1000000.0, 1010000.0, 1036000.0, 964000.0}) {
        const std::uint32_t r = demod::CarrierWord(carrier, 1000000);
        EXPECT_NEAR(demod::MeasuredCarrierMHz(r, 1000000), carrier / 1000, 1e-7) << carrier;
    }
    // Clock: m = Round(2^26 * X / Fs) measures back the clock.
    for (double khz : {1000.0, 100.0, 2.9, 0.36}) {
        const demod::TClockPath p = demod::ClockPath(khz, 4);
        const std::uint32_t m = p.Word & 0x03FFFFFFu;
        EXPECT_NEAR(demod::MeasuredClockMHz(m, 4, p.Kdec), khz / 1000, 1e-7) << khz;
    }
    EXPECT_EQ(demod::MeasuredClockMHz(12345, 4, 0), 0.0); // no coefficients yet
    EXPECT_EQ(demod::MeasuredClockMHz(12345, 0, 1), 0.0);
}

} // namespace
