// Unique words of the frame codes, named after the code that uses them first.
#pragma once

#include "UniqueWord.h"

// Each word is parsed at compile time: a blank is skipped, and any character other than '1' adds a
// 0 bit.
inline constexpr TUniqueWord UW1("1111 0101 0000 1011 1000");
inline constexpr TUniqueWord UW3("1111 1000 1101 1101 0100 0010 0101 1000");
inline constexpr TUniqueWord UW4("1110 0010 0101 0110 1110 00");
inline constexpr TUniqueWord UW8("1110 0010 0101");
inline constexpr TUniqueWord UW9("1100 0100 1010 1101 1100 0");
// UW10 repeats the first 16 bits of UW1, and UW8 repeats the first 12 bits of UW4.
inline constexpr TUniqueWord UW10("1111 0101 0000 1011");
// UW11 and UW12 each end with the 32 bits of UW3.
inline constexpr TUniqueWord UW11("1100 1100 1100 1100 0000 1111 0000 1111 1010 1010 1010 1010 "
                                  "1111 1000 1101 1101 0100 0010 0101 1000");
inline constexpr TUniqueWord UW12("0010 0111 1100 1001 0010 1110 0100 1011 0100 0101 0110 0110 "
                                  "1111 1000 1101 1101 0100 0010 0101 1000");
inline constexpr TUniqueWord UW13("0010 0111 0010 0001 0101 1111 0011 1100 0");
inline constexpr TUniqueWord UW14("1110 010");
inline constexpr TUniqueWord
    UW20("1111 0011 1100 1100 1111 0011 1111 0000 0000 1100 0000 1100 1111 1100 1100 0000");
inline constexpr TUniqueWord UW40("0101 1101 1000 1111 1001 1010 0100 0011 0011 0101 1110 0000");

// A dropped or extra digit changes a length and stops the build. Every length also stays within
// the 128 bits that Bits holds.
static_assert(UW1.Length == 20 && UW3.Length == 32 && UW4.Length == 22 && UW8.Length == 12 &&
              UW9.Length == 21 && UW10.Length == 16 && UW11.Length == 80 && UW12.Length == 80 &&
              UW13.Length == 33 && UW14.Length == 7 && UW20.Length == 64 && UW40.Length == 48);
