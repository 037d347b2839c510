/*
 * Holds a bounded copy of a coefficient file and hands out its numbers in order. Open loads the
 * text and resets the cursor Pos and the sticky Bad flag. Each Read continues where the last one
 * stopped and checks tokens with ParseReal.
 */
#include "FilterFile.h"

#include <charconv>
#include <string_view>

#include "platform/ReadFileAtMost.h"

namespace {

bool IsSeparator(char c) {
    // The unsigned cast keeps bytes 128 and above out of the separators, which a signed char would
    // make negative.
    return static_cast<unsigned char>(c) < 33;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// [sign] digits [. digits] [e [sign] digits], at least one mantissa digit.
bool ParseReal(std::string_view Token, double& Value) {
    std::size_t i = 0;
    const std::size_t n = Token.size();
    if (i < n && (Token[i] == '+' || Token[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(Token[i]))
        ++i, ++digits;
    if (i < n && Token[i] == '.') {
        ++i;
        while (i < n && IsDigit(Token[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point count, so ".5" and "5." pass and a lone "." fails.
    if (digits == 0)
        return false;
    if (i < n && (Token[i] == 'e' || Token[i] == 'E')) {
        ++i;
        if (i < n && (Token[i] == '+' || Token[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < n && IsDigit(Token[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    // Any other character in the token, as in "1,5", makes it malformed.
    if (i != n)
        return false;
    // from_chars takes no leading '+'.
    const char* first = Token.data() + (Token[0] == '+' ? 1 : 0);
    // A value outside double's range gives a non-zero ec and counts as malformed.
    const auto [ptr, ec] = std::from_chars(first, Token.data() + n, Value, std::chars_format::general);
    return ec == std::errc() && ptr == Token.data() + n;
}

} // namespace

bool TFilterFile::Open(const std::string& Path) {
    Pos = 0;
    Bad = false;
    switch (platform::ReadFileAtMost(Path, LoadLimit, Text)) {
    case platform::FileRead::Done:
        Whole = true;
        return true;
    case platform::FileRead::TooLarge:
        // Only the first LoadLimit bytes are kept. Whole = false makes Read treat the end of Text
        // as a cut, not as the file's end.
        Text.resize(LoadLimit);
        Whole = false;
        return true;
    case platform::FileRead::Failed:
        break;
    }
    Text.clear();
    Whole = true; // a file that did not open reads as empty
    return false;
}

std::vector<double> TFilterFile::Read(std::size_t Count) {
    std::vector<double> values;
    const std::size_t n = Text.size();
    while (values.size() < Count && !Bad) {
        while (Pos < n && IsSeparator(Text[Pos]))
            ++Pos;
        if (Pos == n) {
            if (!Whole) {
                Bad = true; // the numbers are not where a filter file has them
                break;
            }
            values.push_back(0.0); // missing at the end of the file
            continue;
        }
        const std::size_t begin = Pos;
        // The loop stops one character past NumberLimit, which the test below then catches as too
        // long.
        while (Pos < n && !IsSeparator(Text[Pos]) && Pos - begin <= NumberLimit)
            ++Pos;
        double value = 0;
        const bool cut = Pos == n && !Whole; // the number may go on past the limit
        if (cut || Pos - begin > NumberLimit ||
            !ParseReal(std::string_view(Text).substr(begin, Pos - begin), value)) {
            Bad = true;
            break;
        }
        values.push_back(value);
    }
    return values;
}
