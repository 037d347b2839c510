// Bins and counts of the histogram window.
#include "HistogramCounts.h"
#include "SoftSymbolReader.h"
#include "SoftSymbolWords.h"

#include <gtest/gtest.h>

TEST(HistogramCounts, BinsOfSampleValues) {
    struct Case {
        // The cases fit a bin of 128 plus value/256 truncated toward zero: -511/256 gives -1, so
        // bin 127, while -255 gives 0, so bin 128, which thus spans -255..255, twice the width of
        // the others.
        int value, bin;
    } cases[] = {{-1, 128},  {0, 128},    {255, 128},  {-255, 128},  {-256, 127},  {-511, 127},
                 {256, 129}, {-32768, 0}, {-32767, 1}, {32767, 255}, {32512, 255}, {32511, 254}};
    for (const Case& c : cases)
        EXPECT_EQ(THistogramCounts::Bin(c.value), c.bin) << c.value;
    // The expected values fit BinX(b) = (b - 128) * 256 + 1; for example, bin 255 gives 127 * 256
    // + 1 = 32513.
    EXPECT_DOUBLE_EQ(THistogramCounts::BinX(128), 1.0);
    EXPECT_DOUBLE_EQ(THistogramCounts::BinX(255), 32513.0);
    EXPECT_DOUBLE_EQ(THistogramCounts::BinX(0), -32767.0);
}

TEST(HistogramCounts, CountsOfABlockAgainstHandCounts) {
    // Five symbols counted by hand (I's low byte carries Q's high byte, as on the board).
    std::vector<std::uint8_t> block;
    softwords::PutSymbol(block, 2, 0);  // I = 512, Q = 0
    softwords::PutSymbol(block, 2, 0);  // again
    softwords::PutSymbol(block, -2, 1); // I = -512 + 1 = -511 (bin 127), Q = 256 (bin 129)
    softwords::PutSymbol(block, 0, -1); // I = 255 (bin 128: Q8's byte in I's low byte), Q = -256 (bin 127)
    softwords::PutSymbol(block, 127, -128); // I = 32512 + 128 (bin 255), Q = -32768 (bin 0)
    THistogramCounts counts;
    TSoftSymbolReader reader(block.data(), static_cast<std::uint32_t>(block.size()), true);
    TSoftSymbol s;
    // Next with false for its first flag reads the words as plain symbols; the loop ends when the
    // block runs out.
    while (reader.Next(false, false, s))
        counts.Add(s.I, s.Q);
    EXPECT_EQ(counts.Total(), 5u);
    EXPECT_EQ(counts.CountI(130), 2u);
    EXPECT_EQ(counts.CountI(127), 1u);
    EXPECT_EQ(counts.CountI(128), 1u);
    EXPECT_EQ(counts.CountI(255), 1u);
    EXPECT_EQ(counts.CountQ(128), 2u);
    EXPECT_EQ(counts.CountQ(129), 1u);
    EXPECT_EQ(counts.CountQ(127), 1u);
    EXPECT_EQ(counts.CountQ(0), 1u);
    EXPECT_EQ(counts.MaxI(), 2u);
    EXPECT_EQ(counts.MaxQ(), 2u);
    // Clear must reset the totals and every bin, since MaxI is read afterwards.
    counts.Clear();
    EXPECT_EQ(counts.MaxI(), 0u);
    EXPECT_EQ(counts.Total(), 0u);
}

TEST(HistogramCounts, OffsetQpskSecondWordLowByteOneLandsInBin129) {
    std::vector<std::uint8_t> block;
    for (int k = 0; k < 10; ++k) {
        softwords::PutWord(block, softwords::WordA(5, -7));
        softwords::PutWord(block, 0x01u);
    }
    THistogramCounts counts;
    TSoftSymbolReader reader(block.data(), static_cast<std::uint32_t>(block.size()), true);
    TSoftSymbol s;
    // True here selects offset-QPSK pairing, so the ten word pairs must put ten Q values into bin
    // 129.
    while (reader.Next(true, false, s))
        counts.Add(s.I, s.Q);
    EXPECT_EQ(counts.CountQ(129), 10u);
}

TEST(HistogramCounts, TwoIdenticalBlocksDoubleEveryCount) {
    // The fixed arguments make the block the same on every run.
    softwords::Source source(4, 15.0, 7u);
    const auto block = source.Block(300);
    const auto count = [&](THistogramCounts& counts) {
        TSoftSymbolReader reader(block.data(), static_cast<std::uint32_t>(block.size()), true);
        TSoftSymbol s;
        while (reader.Next(false, false, s))
            counts.Add(s.I, s.Q);
    };
    THistogramCounts once, twice;
    count(once);
    count(twice);
    count(twice);
    // A total of 600 means the 300-symbol block yields 300 symbols on each pass.
    EXPECT_EQ(twice.Total(), 600u);
    for (int k = 0; k < THistogramCounts::Bins; ++k) {
        // ASSERT stops at the first bin that fails, and that bin is printed.
        ASSERT_EQ(twice.CountI(k), 2 * once.CountI(k)) << k;
        ASSERT_EQ(twice.CountQ(k), 2 * once.CountQ(k)) << k;
    }
}
