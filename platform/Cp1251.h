// The Windows Cyrillic code page (CP1251) and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// CP1251 bytes to UTF-8. Every byte has a code point (0x98 maps to U+0098).
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 to CP1251. A code point CP1251 lacks, or a malformed UTF-8 sequence, gives '?'.
std::string Utf8ToCp1251(std::string_view text);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

} // namespace platform
