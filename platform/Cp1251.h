// The Windows Cyrillic code page (CP1251) and UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// CP1251 bytes to UTF-8. Every byte has a code point (0x98 maps to U+0098).
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 to CP1251. A code point CP1251 lacks, or a malformed UTF-8 sequence, gives '?'.
std::string Utf8ToCp1251(std::string_view text);

// Decodes one UTF-8 sequence at s[i] (i < s.size()) into c; returns its length, or 0 for a
// malformed one. With AllowSurrogates the three-byte form of a surrogate (U+D800..U+DFFF) is
// taken, as an unpaired one of a UTF-16 text is written.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& c, bool AllowSurrogates);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

} // namespace platform
