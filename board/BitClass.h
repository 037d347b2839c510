// Bit fields of 32-bit register words and hexadecimal / binary-digit text conversions.
#pragma once

#include <cstdint>
#include <string>

// Holds no state: every operation works only on its arguments, so the functions are static and
// may run on any thread at once. Instances exist only because the windows keep one
// (BitClassObj); calling through TBitClass:: needs none.
// Bits run from 0 (least significant) to 31. Binary-digit texts are most significant digit first.
class TBitClass {
  public:
    TBitClass() = default;
    ~TBitClass() = default;

    // Bits FromBit..ToBit of DestVal := the low (ToBit - FromBit + 1) bits of SourceVal; other bits
    // of DestVal keep their value. ToBit < FromBit changes nothing; target bits above 31 are skipped.
    static void SetBits(std::uint8_t FromBit, std::uint8_t ToBit, std::uint32_t& DestVal,
                        std::uint32_t SourceVal);
    // The same on signed words.
    static void SetBitsInt(std::uint8_t FromBit, std::uint8_t ToBit, std::int32_t& DestVal,
                           std::int32_t SourceVal);
    // DestVal := bits FromBit..ToBit of SourceVal moved down to bit 0 (0 when ToBit < FromBit;
    // source bits above 31 count as 0).
    static void GetBits(std::uint8_t FromBit, std::uint8_t ToBit, std::uint32_t SourceVal,
                        std::uint32_t& DestVal);
    // DestVal := bit Bit of SourceVal is 1 (false for Bit above 31).
    static void GetBits(std::uint8_t Bit, std::uint32_t SourceVal, bool& DestVal);
    static bool GetBits(std::uint8_t Bit, std::uint32_t SourceVal);

    // The number a text of decimal digits spells in base 2 (each digit weighs its value times its
    // power of two), modulo 2^32. A character that is not a decimal digit throws
    // std::invalid_argument with the conversion error's text.
    static std::uint32_t MyBinToDec(const std::string& Text);
    // Four binary digits per upper-case hexadecimal digit, at most 80 digits; other characters
    // give nothing.
    static std::string MyHexToBin(const std::string& Text);
    // The number a hexadecimal text spells (either letter case), modulo 2^32, as a signed word.
    // Empty text gives 0; a character outside the hexadecimal digits counts as digit 0.
    static std::int32_t MyHexToDec(const std::string& Text);
    // One hexadecimal digit per four binary digits after padding with "0" on the left to a
    // multiple of four; a group that is not four binary digits gives nothing.
    static std::string MyBinToHex(const std::string& Text);
};
