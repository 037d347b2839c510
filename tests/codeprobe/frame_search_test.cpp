// Unique-word searches on bit streams built bit by bit from random filler and planted words.
#include "BitStream.h"
#include "FrameBattery.h"
#include "FrameSearch.h"
#include "UniqueWords.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Random filler bits with words planted at chosen places.
class TPlantedBits {
  public:
    // Filler comes from mt19937 seeded by `seed`, so each seed gives the same bits on every run
    // and tests stay reproducible.
    explicit TPlantedBits(std::size_t size, unsigned seed = 7) : Bits(size) {
        std::mt19937 rng(seed);
        for (auto& b : Bits)
            b = static_cast<uint8_t>(rng() & 1);
    }

    // Plants the word at pos; `inverted` flips it, `wrong` flips that many of its bits (spread out).
    void Plant(const TUniqueWord& w, std::size_t pos, bool inverted = false, int wrong = 0) {
        // Overwrites bits pos .. pos + w.Length - 1, so the caller keeps the word inside Bits;
        // `inverted` XORs every planted bit with 1.
        for (int i = 0; i < w.Length; ++i)
            Bits[pos + i] = static_cast<uint8_t>(w.At(i) ^ (inverted ? 1 : 0));
        // Errors go at offsets 7e mod Length on top of the possibly inverted word: for a 20-bit
        // word and wrong = 3 they are 0, 7 and 14, so the word is off by exactly three bits.
        for (int e = 0; e < wrong; ++e)
            Bits[pos + (e * 7) % w.Length] ^= 1;
    }

    // Copies start at first, first + period, ... for `times` places; a later copy overwrites any
    // overlap with an earlier one.
    void PlantEvery(const TUniqueWord& w, std::size_t first, std::size_t period, int times,
                    bool inverted = false) {
        for (int k = 0; k < times; ++k)
            Plant(w, first + period * k, inverted);
    }

    // One Append per bit, with capacity equal to the bit count, so the stream holds Bits in order.
    TBitStream Stream() const {
        TBitStream s(Bits.size());
        for (const uint8_t b : Bits)
            s.Append(b, 1);
        return s;
    }

    std::vector<uint8_t> Bits;
};

TEST(BitStream, WindowsReadTheAppendedBitsInOrderAndZeroPastTheEnd) {
    TBitStream s(200);
    for (int i = 0; i < 130; ++i)
        s.Append(static_cast<uint64_t>(i % 3 == 0), 1);
    // Bit 130 is 1, 131 is 0 and 132 is 1, which is what the expected formula below checks: Append
    // puts the value's lowest bit first.
    s.Append(0b101, 3); // three more bits, first bit 1
    ASSERT_EQ(s.Size(), 133u);
    // Positions straddle the 64-bit word edges (63/64, 127/128) and run past Size and past the
    // capacity of 200, where Window must read zeros.
    for (std::size_t pos : {0u, 1u, 63u, 64u, 70u, 127u, 128u, 131u, 150u, 190u, 1000u})
        for (int i = 0; i < 64; ++i) {
            const std::size_t b = pos + i;
            const int expected = b < 130 ? b % 3 == 0 : b == 130 || b == 132;
            ASSERT_EQ(static_cast<int>(s.Window(pos) >> i & 1), expected) << pos << "+" << i;
        }
}

// With count 3 or 4, the 300 values need 900 or 1200 bits, more than a capacity of 700, so the
// test also checks that AppendEach stops at the size the one-by-one loop reaches.
TEST(BitStream, AppendingManyValuesEqualsAppendingOneByOne) {
    // Every value width the detectors use, from an unaligned start, up to and past the capacity.
    for (const int count : {1, 2, 3, 4})
        for (const std::size_t lead : {0u, 5u, 63u})
            for (const std::size_t capacity : {700u, 1000u}) {
                const std::size_t n = 300;
                const auto value = [count](std::size_t k) {
                    // A multiplicative hash spreads the values, and the mask keeps only `count`
                    // bits.
                    return (k * 2654435761u >> 7) & ((1u << count) - 1);
                };
                TBitStream one(capacity), many(capacity);
                for (std::size_t i = 0; i < lead; ++i) {
                    one.Append(i & 1, 1);
                    many.Append(i & 1, 1);
                }
                for (std::size_t k = 0; k < n && one.Size() < capacity; ++k)
                    one.Append(value(k), count);
                many.AppendEach(n, count, value);
                ASSERT_EQ(many.Size(), one.Size()) << count << " " << lead << " " << capacity;
                // Every 64-bit word up to one past the capacity is compared, so stray bits written
                // beyond the end would show.
                for (std::size_t w = 0; w * 64 < capacity + 64; ++w)
                    ASSERT_EQ(many.Word(w), one.Word(w))
                        << count << " " << lead << " " << capacity << " word " << w;
            }
}

// The results show MatchUniqueWord returns 1 for a direct match, 2 for an inverted one within the
// tolerance, and 0 otherwise.
TEST(MatchUniqueWord, TwentyBitWordToleratesTwoWrongBitsNotThree) {
    TPlantedBits bits(400);
    bits.Plant(UW1, 10, false, 2);
    bits.Plant(UW1, 100, false, 3);
    bits.Plant(UW1, 200, true, 2);
    bits.Plant(UW1, 300, true, 3);
    const TBitStream s = bits.Stream();
    EXPECT_EQ(MatchUniqueWord(UW1, s, 10, 20, 2), 1);
    EXPECT_EQ(MatchUniqueWord(UW1, s, 100, 20, 2), 0);
    EXPECT_EQ(MatchUniqueWord(UW1, s, 200, 20, 2), 2);
    EXPECT_EQ(MatchUniqueWord(UW1, s, 300, 20, 2), 0);
}

// UW11 is planted with flips at 0, 7, 14 and 21. UW12 gets five flips, four of them at 64 or
// later, so both 64-bit windows are counted: a tolerance of 4 rejects it and 5 accepts it.
TEST(MatchUniqueWord, EightyBitWordsCompareAcrossTwoWindows) {
    TPlantedBits bits(400);
    bits.Plant(UW11, 37, false, 4);
    bits.Plant(UW12, 200, false, 0);
    bits.Bits[200 + 79] ^= 1; // last bit, in the second window
    bits.Bits[200 + 70] ^= 1;
    bits.Bits[200 + 65] ^= 1;
    bits.Bits[200 + 64] ^= 1;
    bits.Bits[200 + 3] ^= 1;
    const TBitStream s = bits.Stream();
    EXPECT_EQ(MatchUniqueWord(UW11, s, 37, 80, 4), 1);
    EXPECT_EQ(MatchUniqueWord(UW12, s, 200, 80, 4), 0); // five wrong
    EXPECT_EQ(MatchUniqueWord(UW12, s, 200, 80, 5), 1);
}

// A tolerance of 0 turns the single flipped bit at offset 0 into a miss.
TEST(MatchUniqueWord, SevenBitWordMustMatchExactly) {
    TPlantedBits bits(100);
    bits.Plant(UW14, 5);
    bits.Plant(UW14, 50, false, 1);
    const TBitStream s = bits.Stream();
    EXPECT_EQ(MatchUniqueWord(UW14, s, 5, 7, 0), 1);
    EXPECT_EQ(MatchUniqueWord(UW14, s, 50, 7, 0), 0);
}

TEST(FindUniqueWord, NeedsTheWordFourTimesAtThePeriodInOnePolarity) {
    struct Case {
        const char* name;
        int times;
        bool mixed;
        bool inverted;
        int found;
    } cases[] = {
        {"four direct", 4, false, false, 1},
        {"four inverted", 4, false, true, 1},
        {"three only", 3, false, false, 0},
        {"mixed polarity", 4, true, false, 0},
    };
    for (const Case& c : cases) {
        TPlantedBits bits(20000);
        bits.PlantEvery(UW1, 100, 4116, c.times, c.inverted);
        // Overwrites the third copy with its complement, giving three direct copies and one
        // inverted one.
        if (c.mixed)
            bits.Plant(UW1, 100 + 2 * 4116, true);
        EXPECT_EQ(FindUniqueWord(UW1, bits.Stream(), 20, 4116, 3, 2), c.found) << c.name;
    }
}

TEST(FindUniqueWord, StartPositionsEndBeforeTwiceWordAndPeriod) {
    // First place at 2(a+b)-1 is still tried, 2(a+b) is not.
    const int a = 16, b = 3600;
    // With a = 16 and b = 3600 the bounds are 7231 and 7232. The fourth copy of the later start
    // ends near 18048, well inside 30000 bits, so only the start limit makes it fail.
    for (const auto& [first, found] : {std::pair{2 * (a + b) - 1, 1}, std::pair{2 * (a + b), 0}}) {
        TPlantedBits bits(30000, 3);
        bits.PlantEvery(UW10, static_cast<std::size_t>(first), b, 4);
        EXPECT_EQ(FindUniqueWord(UW10, bits.Stream(), a, b, 3, 1), found) << first;
    }
}

TEST(FindUniqueWordMultiple, ReturnsTheFirstMultiplierThatRepeats) {
    // Code 20: period 64 + 4096 n, three places (two repeats).
    TPlantedBits bits(200000);
    // Period 64 + 4096 * 7 = 28736; the search scans multipliers up to 175 and reports the first
    // one that repeats.
    bits.PlantEvery(UW20, 5000, 64 + 4096 * 7, 3);
    EXPECT_EQ(FindUniqueWordMultiple(UW20, bits.Stream(), 64, 4096, 2, 4, 175), 7);
    // A period that is no multiple of the step is not found.
    TPlantedBits off(200000);
    // Eight extra bits put the period off the 64 + 4096 n grid, so no multiplier fits.
    off.PlantEvery(UW20, 5000, 64 + 4096 * 7 + 8, 3);
    EXPECT_EQ(FindUniqueWordMultiple(UW20, off.Stream(), 64, 4096, 2, 4, 175), 0);
}

TEST(FindUniqueWordPeriod, ShortestRepeatingPeriodWins) {
    // Places every 16200 bits also repeat at 32400, 48600, ...: 16200 comes first.
    TPlantedBits bits(400000);
    bits.PlantEvery(UW40, 300, 16200, 12);
    // Periods from 16200 to 98304 on an 8-bit grid are tried shortest first; 16200 wins over its
    // multiples.
    EXPECT_EQ(FindUniqueWordPeriod(UW40, bits.Stream(), 48, 3, 4, 16200, 98304, 8), 16200);
    TPlantedBits ldpc(400000);
    // 64800 = 8 * 8100 lies on the grid, and the inverted copies are still found.
    ldpc.PlantEvery(UW40, 1234, 64800, 4, true);
    EXPECT_EQ(FindUniqueWordPeriod(UW40, ldpc.Stream(), 48, 3, 4, 16200, 98304, 8), 64800);
    TPlantedBits none(400000);
    none.PlantEvery(UW40, 1234, 64804, 4); // not on the 8-bit grid of periods
    EXPECT_EQ(FindUniqueWordPeriod(UW40, none.Stream(), 48, 3, 4, 16200, 98304, 8), 0);
}

TEST(FrameBattery, SearchesReadNoFurtherThanTheirReach) {
    // The fixed searches stay below about 126000 bits, the long-record ones below about 2.9 million.
    EXPECT_EQ(BatteryReach(BatteryOrderQpsk, 0), 2u * (80 + 25168) + 3u * 25168 + 80);
    EXPECT_LT(BatteryReach(BatteryOrderQpsk, 1), 2900000u);
    // This bound is 4 * 716864 + 64 = 2867520 bits, under 2.9 million.
    EXPECT_EQ(BatteryReach(BatteryOrderQpsk, 1), 2u * (4096 * 175 + 64) + 2u * (64 + 4096 * 175) + 64);
    EXPECT_EQ(BatteryReach(BatteryOrderLdpc, 1), 2u * (98304 + 50) + 3u * 98304 + 48);
}

TEST(FrameBattery, LongRecordCodesRunOnlyWithSizeOne) {
    TPlantedBits bits(1500000);
    // Period 205888 bits; the four copies end near 618500, inside 1.5 million bits.
    bits.PlantEvery(UW20, 777, 64 + 1024 * 201,
                    4); // code 30, multiplier 201 (no multiple of the code-20 step)
    const TBitStream s = bits.Stream();
    int32_t n = -1;
    // With size 0 the long searches do not run: the result is 0 and n keeps its -1.
    EXPECT_EQ(RunBattery(BatteryOrderQpsk, 0, s, &n), 0);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(RunBattery(BatteryOrderQpsk, 1, s, &n), 30);
    EXPECT_EQ(n, 201);
    // The 8PSK and 16QAM order has no code 30.
    n = -1;
    EXPECT_EQ(RunBattery(BatteryOrderPsk8Qam16, 1, s, &n), 0);
    EXPECT_EQ(n, -1);
}

TEST(FrameBattery, EveryFixedCodeIsFoundAtItsPeriod) {
    struct Case {
        int32_t code;
        const TUniqueWord& word;
        std::size_t period;
    } cases[] = {{1, UW1, 4116},    {2, UW1, 2964},   {3, UW3, 3872},   {4, UW4, 2916},   {6, UW3, 16320},
                 {7, UW1, 4032},    {8, UW8, 3248},   {9, UW9, 960},    {10, UW10, 3600}, {11, UW11, 25168},
                 {12, UW12, 25168}, {13, UW13, 4096}, {14, UW14, 4096}, {15, UW4, 1232}};
    for (const Case& c : cases) {
        // Each code gets its own filler seed. Codes that share a word (1, 2 and 7 on UW1; 3 and 6
        // on UW3; 4 and 15 on UW4) are told apart only by their periods.
        TPlantedBits bits(140000, static_cast<unsigned>(c.code));
        bits.PlantEvery(c.word, 321, c.period, 4);
        int32_t n = -1;
        // With four copies from bit 321, the longest period (25168) ends near 75900, inside 140000
        // bits.
        EXPECT_EQ(RunBattery(BatteryOrderBpsk, 0, bits.Stream(), &n), c.code);
        EXPECT_EQ(n, -1) << "n is written only for multiplier and period codes";
    }
}

} // namespace
