/*
 * Converts numbers to and from text with a caller-chosen decimal separator, independent of the
 * process locale. ParseFloat checks the text by hand and rebuilds it in C-locale form for strtod_l
 * with a cached "C" locale. FormatFloat takes printf's rounded 15-digit scientific form and lays
 * its digits out in fixed or scientific notation. FormatSingle passes a float through its shortest
 * decimal first. Any separator code point is matched and written as its UTF-8 bytes from Utf8Char.
 */
#include "NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Created on first use and kept in a function-local static, so strtod_l reads '.' whatever
// setlocale has chosen for the process.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

} // namespace

// Picks 1 to 4 bytes by range; e.g. U+00E9 is below 0x800, so it gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
std::string Utf8Char(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::optional<double> ParseFloat(std::string_view text, char32_t separator) {
    const std::string sep = Utf8Char(separator);
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    // Rebuild the number in the C locale's form for strtod_l.
    std::string c;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        c += text[i++];
    size_t digits = 0;
    while (i < n && IsDigit(text[i])) {
        c += text[i++];
        ++digits;
    }
    // The separator is compared as its whole UTF-8 byte sequence and replaced by '.', so "1,5"
    // with ',' becomes "1.5"; near the end, substr yields a shorter text that simply fails to
    // match.
    if (text.substr(i, sep.size()) == sep) {
        i += sep.size();
        c += '.';
        while (i < n && IsDigit(text[i])) {
            c += text[i++];
            ++digits;
        }
    }
    // Integer and fraction digits are counted together, so ",5" and "5," pass but a lone sign or
    // separator does not.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            c += text[i++];
        size_t expDigits = 0;
        while (i < n && IsDigit(text[i])) {
            c += text[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    errno = 0;
    double value = strtod_l(c.c_str(), nullptr, CLocale());
    // Overflow returns an infinity and is rejected; an underflowing value comes back as zero or a
    // tiny number and is kept.
    if (std::isinf(value))
        return std::nullopt;
    return value;
}

std::string FormatFloat(double value, char32_t separator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    const std::string sep = Utf8Char(separator);
    // 15 significant digits, correctly rounded: d.dddddddddddddde[+-]x
    char buffer[40];
    // One leading digit plus 14 decimals gives 15 significant digits, e.g. 70000 prints as
    // "7.00000000000000e+04".
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    std::string_view s(buffer);
    bool negative = s.front() == '-';
    if (negative)
        s.remove_prefix(1);
    size_t e = s.find('e');
    std::string digits;
    for (char ch : s.substr(0, e))
        if (IsDigit(ch))
            digits += ch;
    int exponent = std::atoi(std::string(s.substr(e + 1)).c_str()); // value = d.ddd * 10^exponent
    // For 70000, this leaves digits "7" with exponent 4.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // Negative zero also ends here, so it is written without its sign.
    if (digits == "0")
        return "0";

    std::string out = negative ? "-" : "";
    const int intDigits = exponent + 1; // digits before the decimal point in fixed notation
    const int n = static_cast<int>(digits.size());
    // Scientific only beyond 15 integer digits or below 0.00001 (value = 0.d... * 10^intDigits).
    if (intDigits > 15 || intDigits < -4) {
        // e.g. 1.5e-7 has exponent -7, so intDigits -6 < -4 and gives "1,5E-7"; 9e-6 gives
        // intDigits -5 and "9E-6".
        out += digits[0];
        if (n > 1)
            out += sep + digits.substr(1);
        out += 'E';
        out += std::to_string(exponent);
    } else if (intDigits <= 0) {
        // e.g. 0.00001 has exponent -5, so intDigits -4 gives "0" + sep + "0000" + "1" =
        // "0,00001".
        out += '0' + sep + std::string(static_cast<size_t>(-intDigits), '0') + digits;
    } else if (intDigits >= n) {
        // e.g. 70000 has intDigits 5 and n 1, so four zeros are appended: "70000".
        out += digits + std::string(static_cast<size_t>(intDigits - n), '0');
    } else {
        // e.g. 123.45 has digits "12345" and intDigits 3, giving "123,45".
        out += digits.substr(0, static_cast<size_t>(intDigits)) + sep +
               digits.substr(static_cast<size_t>(intDigits));
    }
    return out;
}

std::optional<int32_t> ParseInt(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    bool hex = false;
    if (i < n && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Rejects text that ends after blanks, sign or hex prefix, such as "-" or "$"; trailing blanks
    // are not skipped, so "12 " fails in the loop.
    if (i == n)
        return std::nullopt;
    uint64_t value = 0;
    for (; i < n; ++i) {
        char c = text[i];
        unsigned d;
        if (IsDigit(c))
            d = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + d;
        // Checking after every digit keeps value small enough that the next multiply cannot
        // overflow 64 bits; the decimal cap of 2^31 lets "-2147483648" through.
        if (value > (hex ? 0xFFFFFFFFull : 0x80000000ull))
            return std::nullopt;
    }
    if (hex) {
        uint32_t bits = static_cast<uint32_t>(value);
        if (negative)
            bits = 0u - bits;
        return static_cast<int32_t>(bits);
    }
    if (!negative && value > 0x7FFFFFFFull)
        return std::nullopt;
    // Negating in 64 bits keeps 2147483648 from overflowing before it becomes INT32_MIN.
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
}

std::string FormatInt(int32_t value) {
    return std::to_string(value);
}

std::string FormatSingle(float value, char32_t separator) {
    if (!std::isfinite(value))
        return FormatFloat(value, separator);
    char buf[32];
    // to_chars writes the shortest text that reads back as the same float ("0.1"), and from_chars
    // turns that into the nearest double, not the float's exact binary value.
    const auto written = std::to_chars(buf, buf + sizeof buf, value);
    double shortest = value;
    std::from_chars(buf, written.ptr, shortest);
    return FormatFloat(shortest, separator);
}

} // namespace platform
