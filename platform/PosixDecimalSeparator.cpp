/*
 * Asks the C library for the environment's numeric locale and returns the first code point of its
 * radix character, with '.' whenever the locale cannot be created or the text is empty or cut
 * short.
 */
#include "PosixDecimalSeparator.h"

#include <langinfo.h>
#include <locale.h>
#include <string_view>

namespace platform {
namespace {

// First code point of a UTF-8 text; '.' when there is none.
char32_t FirstCodePoint(std::string_view s) {
    if (s.empty())
        return U'.';
    auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80)
        return b;
    // The lead byte gives the count of continuation bytes; a stray continuation byte (0x80 to
    // 0xBF) yields -1 and falls back to '.'.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || s.size() < static_cast<size_t>(extra) + 1)
        return U'.';
    char32_t c = b & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i)
        c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return c;
}

} // namespace

char32_t PosixDecimalSeparator::decimalSeparator() const {
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return U'.';
    char32_t c = FirstCodePoint(nl_langinfo_l(RADIXCHAR, locale));
    freelocale(locale);
    return c;
}

} // namespace platform
