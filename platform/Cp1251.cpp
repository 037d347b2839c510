/*
 * Converts between CP1251 and UTF-8. Bytes below 0x80 pass through unchanged, 0xC0..0xFF are
 * computed, and 0x80..0xBF come from kHigh. DecodeUtf8 is a strict decoder that both conversions
 * and IsValidUtf8 use.
 */
#include "Cp1251.h"

#include <array>

#include "NumberText.h"

namespace platform {
namespace {

// Code points of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char32_t CodePointOf(unsigned char b) {
    if (b < 0x80)
        return b;
    // Plain arithmetic, since this range maps in order.
    if (b >= 0xC0)
        return 0x0410 + (b - 0xC0);
    return kHigh[b - 0x80];
}

// Returns -1 when CP1251 has no byte for the code point; the other high code points are found by a
// linear search over the 64 entries.
int ByteOf(char32_t c) {
    if (c < 0x80)
        return static_cast<int>(c);
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<int>(c - 0x0410 + 0xC0);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

size_t DecodeUtf8(std::string_view s, size_t i, char32_t& c, bool AllowSurrogates) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    size_t len;
    char32_t min;
    // Lead bytes C0, C1 and F5..FF are rejected outright, since they could only start an overlong
    // form or a value above U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        min = 0x80;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        min = 0x800;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        min = 0x10000;
        c = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is malformed.
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (t & 0x3F);
    }
    // Rejects overlong forms: for example, E0 80 80 decodes to 0, which is below 0x800, so the
    // result is 0.
    if (c < min || c > 0x10FFFF || (!AllowSurrogates && c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // The reserve is only a hint: a byte from kHigh can need three UTF-8 bytes.
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            out += Utf8Char(CodePointOf(b));
    }
    return out;
}

std::string Utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        size_t len = DecodeUtf8(text, i, c, false);
        // Each byte of a malformed sequence is replaced on its own, so a broken three-byte
        // sequence can give up to three '?'.
        if (len == 0) {
            out += '?';
            ++i;
            continue;
        }
        int b = ByteOf(c);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        // Surrogate code points are not accepted as valid UTF-8.
        size_t len = DecodeUtf8(bytes, i, c, false);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

} // namespace platform
