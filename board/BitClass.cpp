/*
 * Implements the bit-field and digit-text conversions declared in BitClass.h. SetBits and GetBits
 * clamp or check their bit range and then work through a field mask or a shift. The number
 * conversions build their value digit by digit from the left with 32-bit wrapping, and the text
 * conversions emit four binary digits per hexadecimal digit.
 */
#include "BitClass.h"

#include <stdexcept>

namespace {

// Mask of bits From..To (To <= 31).
std::uint32_t FieldMask(unsigned From, unsigned To) {
    // The shift is done in 64 bits so that a full field (From 0, To 31, width 32) gives 0xFFFFFFFF
    // instead of shifting a 32-bit one by 32; From 4, To 7 gives span 0xF and mask 0xF0.
    const std::uint64_t span = (std::uint64_t{1} << (To - From + 1)) - 1;
    return static_cast<std::uint32_t>(span << From);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // -1 marks a non-digit; MyHexToDec turns it into digit 0.
    return -1;
}

} // namespace

void TBitClass::SetBits(std::uint8_t FromBit, std::uint8_t ToBit, std::uint32_t& DestVal,
                        std::uint32_t SourceVal) {
    if (ToBit < FromBit || FromBit > 31)
        return;
    // Clamping keeps FieldMask's shift below 64 for any ToBit up to 255.
    const unsigned to = ToBit > 31 ? 31 : ToBit;
    const std::uint32_t mask = FieldMask(FromBit, to);
    // SourceVal is widened before the shift so its bits pushed past bit 31 are dropped instead of
    // wrapping; the mask then cuts it to the field's width.
    DestVal = (DestVal & ~mask) | (static_cast<std::uint32_t>(std::uint64_t{SourceVal} << FromBit) & mask);
}

void TBitClass::SetBitsInt(std::uint8_t FromBit, std::uint8_t ToBit, std::int32_t& DestVal,
                           std::int32_t SourceVal) {
    auto dest = static_cast<std::uint32_t>(DestVal);
    SetBits(FromBit, ToBit, dest, static_cast<std::uint32_t>(SourceVal));
    DestVal = static_cast<std::int32_t>(dest);
}

void TBitClass::GetBits(std::uint8_t FromBit, std::uint8_t ToBit, std::uint32_t SourceVal,
                        std::uint32_t& DestVal) {
    DestVal = 0;
    if (ToBit < FromBit || FromBit > 31)
        return;
    const unsigned width = ToBit - FromBit + 1;
    std::uint32_t value = SourceVal >> FromBit;
    // A width of 32 or more keeps every shifted bit, since 1 << 32 on a 32-bit value would be
    // undefined.
    if (width < 32)
        value &= (std::uint32_t{1} << width) - 1;
    DestVal = value;
}

void TBitClass::GetBits(std::uint8_t Bit, std::uint32_t SourceVal, bool& DestVal) {
    DestVal = GetBits(Bit, SourceVal);
}

bool TBitClass::GetBits(std::uint8_t Bit, std::uint32_t SourceVal) {
    return Bit <= 31 && ((SourceVal >> Bit) & 1u) != 0;
}

std::uint32_t TBitClass::MyBinToDec(const std::string& Text) {
    // Sum of digit * 2^(n-1-k) modulo 2^32, evaluated from the left.
    std::uint32_t sum = 0;
    for (char c : Text) {
        if (c < '0' || c > '9')
            throw std::invalid_argument("'" + std::string(1, c) + "' is not a valid integer value");
        // Digits 2..9 are accepted and weigh in as their value: "12" gives 1 * 2 + 2 = 4.
        sum = sum * 2u + static_cast<std::uint32_t>(c - '0');
    }
    return sum;
}

std::string TBitClass::MyHexToBin(const std::string& Text) {
    static constexpr std::size_t MaxDigits = 80;
    std::string result;
    for (char c : Text) {
        // 80 is a multiple of four, so the result never holds a partial digit.
        if (result.size() >= MaxDigits)
            break;
        const bool upper = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        // Lower-case letters are skipped here, unlike in MyHexToDec.
        if (!upper)
            continue;
        const int v = HexDigit(c);
        for (int bit = 3; bit >= 0; --bit)
            result += ((v >> bit) & 1) ? '1' : '0';
    }
    return result;
}

std::int32_t TBitClass::MyHexToDec(const std::string& Text) {
    // Sum of digit * 16^(n-1-k) modulo 2^32: terms of a ninth and further leading digit vanish.
    std::uint32_t sum = 0;
    for (char c : Text) {
        const int v = HexDigit(c);
        // A non-digit still shifts the sum, so "1G" gives 0x10.
        sum = sum * 16u + static_cast<std::uint32_t>(v < 0 ? 0 : v);
    }
    return static_cast<std::int32_t>(sum);
}

std::string TBitClass::MyBinToHex(const std::string& Text) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string bits = Text;
    if (const std::size_t rest = bits.size() % 4; rest != 0)
        bits.insert(0, 4 - rest, '0');
    std::string result;
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        int v = 0;
        bool ok = true;
        for (std::size_t k = i; k < i + 4; ++k) {
            if (bits[k] != '0' && bits[k] != '1') {
                ok = false;
                break;
            }
            v = v * 2 + (bits[k] - '0');
        }
        if (ok)
            result += Digits[v];
    }
    return result;
}
