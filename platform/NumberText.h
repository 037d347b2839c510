// Numbers as text, the way the original program converted them, independent of the C locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Real number from text: optional blanks, optional sign, digits with at most one `separator`
// (at least one digit in all), optional exponent "E"/"e" with optional sign and digits,
// optional blanks. Nothing else: no thousands separators, no other decimal separator, no
// "inf"/"nan". nullopt when the text is no number or overflows a double.
std::optional<double> ParseFloat(std::string_view text, char32_t separator);

// General format with at most 15 significant digits, trailing zeros dropped, `separator` as
// the decimal point: fixed notation from 0.00001 up to 15 integer digits (70000, 0,1, 1000000,
// 0,00001, 123456789012345), otherwise scientific with a mantissa and "E" plus the exponent
// without leading zeros or '+' (9E-6, 1,5E-7, 1E15). NaN gives "NAN", infinities "INF" and
// "-INF".
std::string FormatFloat(double value, char32_t separator);
// A single-precision value as FormatFloat shows its shortest decimal (0.1f as "0,1", not
// "0,100000001490116").
std::string FormatSingle(float value, char32_t separator);

// Signed 32-bit integer from text: optional leading blanks, optional sign, decimal digits in
// the range of a 32-bit signed number, or hexadecimal after "$" or "0x"/"0X" (up to 32 bits,
// taken as the signed number of the same bits). nullopt for anything else.
std::optional<int32_t> ParseInt(std::string_view text);

// Decimal text of a signed 32-bit number.
std::string FormatInt(int32_t value);

// UTF-8 encoding of one code point.
std::string Utf8Char(char32_t c);

} // namespace platform
