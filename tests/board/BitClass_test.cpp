/*
 * Tests TBitClass's bit-field helpers and its hex, binary and decimal text conversions against
 * tables of inputs and expected results. The cases include bit positions above 31, reversed
 * ranges, text numbers that overflow 32 bits, and malformed digits. The table loops print the bit
 * range of any failing case.
 */
#include "BitClass.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One layout serves both tables: for SetBits, Dest is the word before the insert; for GetBits,
// Source is the word read and Dest the value the output starts from.
struct SetCase {
    std::uint8_t From, To;
    std::uint32_t Dest, Source, Expected;
};

TEST(BitClass, SetBitsInsertsTheLowBitsOfTheSourceAndKeepsTheRest) {
    // In the first row, 5 is 101, so bits 12..14 become 1, 0, 1, clearing only bit 13 of all ones:
    // 0xFFFFDFFF. In the second, 17 is 10001, and its low four bits 0001 land at bit 16.
    const SetCase cases[] = {
        {12, 14, 0xFFFFFFFFu, 5, 0xFFFFDFFFu},          // 101 into bits 12..14
        {16, 19, 0, 17, 0x00010000u},                   // 17 cut to its low four bits
        {16, 23, 0, 0xFFFFFFFFu, 0x00FF0000u},          // -1 as 32 bits over eight bits
        {0, 31, 0x12345678u, 0xCAFEBABEu, 0xCAFEBABEu}, // the full word
        {31, 31, 0, 1, 0x80000000u},
        {0, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFEu},
        {28, 40, 0, 0xFFFFFFFFu, 0xF0000000u}, // target bits above 31 are skipped
        {5, 3, 0x1234u, 0xFFu, 0x1234u},       // ToBit < FromBit: unchanged
        {32, 40, 0x55u, 0xFFu, 0x55u},         // wholly above the word
    };
    for (const SetCase& c : cases) {
        std::uint32_t dest = c.Dest;
        TBitClass::SetBits(c.From, c.To, dest, c.Source);
        EXPECT_EQ(dest, c.Expected) << int(c.From) << ".." << int(c.To);
    }
}

TEST(BitClass, SetBitsIntWorksOnSignedWords) {
    std::int32_t dest = 0;
    // -1 fills only the eight bits 16..23.
    TBitClass::SetBitsInt(16, 23, dest, -1);
    EXPECT_EQ(dest, 0x00FF0000);
    dest = 0;
    // 0x80 in bits 24..31 sets bit 31, so the signed word becomes its most negative value.
    TBitClass::SetBitsInt(24, 31, dest, 0x80);
    EXPECT_EQ(dest, static_cast<std::int32_t>(0x80000000u));
}

TEST(BitClass, GetBitsExtractsAFieldMovedDownToBitZero) {
    // Bits 8..15 of 0x0000FF00 are all ones, moved down to give 255.
    const SetCase cases[] = {
        // Dest is ignored: the result starts from 0.
        {8, 15, 0xFFFFFFFFu, 0x0000FF00u, 255},
        {0, 31, 0, 0xDEADBEEFu, 0xDEADBEEFu},
        {28, 40, 0, 0xF0000000u, 0xFu}, // source bits above 31 count as 0
        {23, 23, 0, 0x00800000u, 1},
        {5, 3, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}, // ToBit < FromBit gives 0
        {32, 35, 0, 0xFFFFFFFFu, 0},
    };
    for (const SetCase& c : cases) {
        std::uint32_t dest = c.Dest;
        TBitClass::GetBits(c.From, c.To, c.Source, dest);
        EXPECT_EQ(dest, c.Expected) << int(c.From) << ".." << int(c.To);
    }
}

TEST(BitClass, SingleBitReads) {
    // The two-argument form returns the bit itself; index 32 reads as false.
    EXPECT_TRUE(TBitClass::GetBits(31, 0x80000000u));
    EXPECT_FALSE(TBitClass::GetBits(30, 0x80000000u));
    EXPECT_TRUE(TBitClass::GetBits(0, 1));
    EXPECT_FALSE(TBitClass::GetBits(32, 0xFFFFFFFFu));
    bool bit = true;
    // 0x7F has bits 0..6 set, so bit 7 reads false and bit 6 true through the output argument.
    TBitClass::GetBits(7, 0x7Fu, bit);
    EXPECT_FALSE(bit);
    TBitClass::GetBits(6, 0x7Fu, bit);
    EXPECT_TRUE(bit);
    // An instance behaves as the class.
    TBitClass obj;
    EXPECT_TRUE(obj.GetBits(3, 8u));
}

TEST(BitClass, HexTextToNumber) {
    const struct {
        const char* Text;
        std::int32_t Expected;
    } cases[] = {
        {"ff", 255},       {"FF", 255},
        {"", 0},           {"7F", 127},
        {"FFFFFFFF", -1},  {"80000000", static_cast<std::int32_t>(0x80000000u)},
        {"1FFFFFFFF", -1}, {"123456789", 0x23456789}, // a ninth leading digit falls out
        {"00ab", 0xAB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBitClass::MyHexToDec(c.Text), c.Expected) << c.Text;
}

TEST(BitClass, HexTextToBitString) {
    // Each digit becomes four bits, A as 1010 and 5 as 0101.
    EXPECT_EQ(TBitClass::MyHexToBin("A5"), "10100101");
    EXPECT_EQ(TBitClass::MyHexToBin("0F"), "00001111");
    EXPECT_EQ(TBitClass::MyHexToBin(""), "");
    EXPECT_EQ(TBitClass::MyHexToBin("a5"), "0101"); // only upper-case letters are converted
    // Twenty-one digits would make 84 bits, but the expected text stops at 80.
    EXPECT_EQ(TBitClass::MyHexToBin(std::string(21, 'F')), std::string(80, '1'));
}

TEST(BitClass, BitStringToHexText) {
    // Groups of four are taken from the right, so "11111" splits as 1 and 1111 into "1F".
    // "00000001" keeps its leading zero group as "0", and in "1x011111" the group 1x01 gives
    // nothing, leaving "F".
    EXPECT_EQ(TBitClass::MyBinToHex("101"), "5");
    EXPECT_EQ(TBitClass::MyBinToHex("11111"), "1F");
    EXPECT_EQ(TBitClass::MyBinToHex("00000001"), "01");
    EXPECT_EQ(TBitClass::MyBinToHex(""), "");
    EXPECT_EQ(TBitClass::MyBinToHex("1x011111"), "F"); // a group that is not binary gives nothing
}

TEST(BitClass, BitStringToNumber) {
    // Each digit's value is doubled in: "21" is 2 x 2 + 1 = 5. 2^32 wraps to 0, and a space or
    // letter throws.
    EXPECT_EQ(TBitClass::MyBinToDec("101"), 5u);
    EXPECT_EQ(TBitClass::MyBinToDec(""), 0u);
    EXPECT_EQ(TBitClass::MyBinToDec(std::string(32, '1')), 0xFFFFFFFFu);
    EXPECT_EQ(TBitClass::MyBinToDec("1" + std::string(32, '0')), 0u); // 2^32 falls out
    EXPECT_EQ(TBitClass::MyBinToDec("21"), 5u);                       // digits weigh their value
    EXPECT_THROW(TBitClass::MyBinToDec("1a"), std::invalid_argument);
    EXPECT_THROW(TBitClass::MyBinToDec(" 1"), std::invalid_argument);
}

} // namespace
