// The soft-symbol parse of IQ capture format 0.
#include "SoftSymbolReader.h"
#include "SoftSymbolWords.h"

#include <gtest/gtest.h>

#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using softwords::PutSymbol;
using softwords::PutWord;

namespace {

std::vector<TSoftSymbol> ReadAll(const std::vector<std::uint8_t>& block, std::uint32_t bytes, bool gen3,
                                 bool oqpsk = false, bool qam8 = false) {
    TSoftSymbolReader reader(block.data(), bytes, gen3);
    std::vector<TSoftSymbol> out;
    TSoftSymbol s;
    while (reader.Next(oqpsk, qam8, s))
        out.push_back(s);
    return out;
}

} // namespace

TEST(SoftSymbolReader, FieldsOfTheWords) {
    // I: bits 16..31 of A; Q: bits 8..23 of A; offset QPSK: B's low byte in the high byte.
    struct Case {
        std::uint32_t a, b;
        bool oqpsk;
        int i, q;
    } cases[] = {
        {0x12345601u, 0, false, 0x1234, 0x3456},    {0xFFFF0001u, 0, false, -1, -256},
        {0x8000FF01u, 0, false, -32768, 0x00FF},    {0x7FFF8001u, 0, false, 32767, -128},
        {0x12345601u, 0x80u, true, 0x1234, -32768}, // low byte 0x80
        {0x12345601u, 0xFF01u, true, 0x1234, 256},  // only the low byte counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        const TSoftSymbol s = TSoftSymbolReader::Decode(c.a, c.b, c.oqpsk);
        EXPECT_EQ(s.I, c.i);
        EXPECT_EQ(s.Q, c.q);
    }
}

TEST(SoftSymbolReader, WordCountByGeneration) {
    EXPECT_EQ(TSoftSymbolReader::WordCount(4096, true), 1023u);
    EXPECT_EQ(TSoftSymbolReader::WordCount(2048, true), 511u);
    EXPECT_EQ(TSoftSymbolReader::WordCount(3, true), 0u);
    EXPECT_EQ(TSoftSymbolReader::WordCount(131072, false), 1023u);
    EXPECT_EQ(TSoftSymbolReader::WordCount(64, false), 1023u);
}

TEST(SoftSymbolReader, FourKilobytesOnGeneration3GiveAtMost512Symbols) {
    std::vector<std::uint8_t> block;
    for (int k = 0; k < 512; ++k)
        PutSymbol(block, static_cast<std::int8_t>(k), -3);
    ASSERT_EQ(block.size(), 4096u);
    // N = 1023: the pair starting at word 1022 still lies inside the block.
    const auto symbols = ReadAll(block, 4096, true);
    ASSERT_EQ(symbols.size(), 512u);
    EXPECT_EQ(symbols[5].I >> 8, 5);
    EXPECT_EQ(symbols[5].Q >> 8, -3);
}

TEST(SoftSymbolReader, OtherBoardsReadTheFirst1023Words) {
    std::vector<std::uint8_t> block;
    for (int k = 0; k < 2000; ++k)
        PutSymbol(block, 1, 1);
    EXPECT_EQ(ReadAll(block, static_cast<std::uint32_t>(block.size()), false).size(), 512u);
}

TEST(SoftSymbolReader, ClearBitZeroShiftsThePairByOneWord) {
    std::vector<std::uint8_t> block;
    PutWord(block, 0x00000000u); // stray word
    PutSymbol(block, 10, 20);
    PutSymbol(block, 30, 40);
    const auto s = ReadAll(block, static_cast<std::uint32_t>(block.size()), true);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].I >> 8, 10);
    EXPECT_EQ(s[1].Q >> 8, 40);
}

TEST(SoftSymbolReader, EightQamSkipsAPairWithoutItsValidBit) {
    std::vector<std::uint8_t> block;
    PutWord(block, 0x05000001u); // bit 16 clear: skipped with its second word
    PutWord(block, 0);
    PutSymbol(block, 7, 1); // Q8 = 1 sets bit 16
    PutSymbol(block, 9, 1);
    const auto bytes = static_cast<std::uint32_t>(block.size());
    const auto skipped = ReadAll(block, bytes, true, false, true);
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0].I >> 8, 7);
    EXPECT_EQ(ReadAll(block, bytes, true, false, false).size(), 3u); // the histogram keeps it
}

// A block that ends at a page boundary followed by an inaccessible page: any read past its end
// faults.
class GuardedBlock {
  public:
    GuardedBlock() {
        page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        void* p = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
        if (base_ != nullptr)
            ::mprotect(base_ + page_, page_, PROT_NONE);
    }
    ~GuardedBlock() {
        if (base_ != nullptr)
            ::munmap(base_, 2 * page_);
    }
    // Bytes bytes of Fill words ending at the guard page.
    const std::uint8_t* Fill(std::uint32_t bytes, std::uint32_t fill) {
        std::uint8_t* start = base_ + page_ - bytes;
        for (std::uint32_t k = 0; k < bytes; ++k)
            start[k] = static_cast<std::uint8_t>(fill >> (8 * (k % 4)));
        return start;
    }
    bool Ok() const { return base_ != nullptr; }

  private:
    std::size_t page_ = 0;
    std::uint8_t* base_ = nullptr;
};

TEST(SoftSymbolReader, NothingIsReadBeyondTheBlock) {
    GuardedBlock guard;
    ASSERT_TRUE(guard.Ok());
    // Every short length, unaligned lengths included; words that force a resync or an 8QAM skip
    // right at the end; both generations (the others ask for 1023 words whatever the length).
    for (std::uint32_t bytes = 0; bytes <= 41; ++bytes) {
        for (bool gen3 : {true, false}) {
            for (std::uint32_t fill : {0x00000000u, 0x00000001u, 0xFFFEFFFEu, 0x00010001u}) {
                for (bool qam8 : {false, true}) {
                    SCOPED_TRACE(testing::Message() << bytes << " bytes, gen3 " << gen3 << ", fill " << fill
                                                    << ", 8QAM " << qam8);
                    TSoftSymbolReader reader(guard.Fill(bytes, fill), bytes, gen3);
                    TSoftSymbol s;
                    std::size_t n = 0;
                    while (reader.Next(false, qam8, s))
                        ++n;
                    EXPECT_LE(n * 8, bytes); // every symbol takes two whole words of the block
                    if (fill == 0x00010001u && !qam8) {
                        EXPECT_EQ(n, bytes / 8); // whole pairs, none lost
                    }
                }
            }
        }
    }
}

TEST(SoftSymbolReader, ANullBlockGivesNothing) {
    TSoftSymbolReader reader(nullptr, 4096, true);
    TSoftSymbol s;
    EXPECT_FALSE(reader.Next(false, false, s));
}
