#include "FilterFile.h"

#include <charconv>
#include <string>

namespace {

bool IsSeparator(char c) {
    return static_cast<unsigned char>(c) < 33;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// [sign] digits [. digits] [e [sign] digits], at least one mantissa digit.
bool ParseReal(const std::string& Token, double& Value) {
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
    if (i != n)
        return false;
    // from_chars takes no leading '+'.
    const char* first = Token.data() + (Token[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, Token.data() + n, Value, std::chars_format::general);
    return ec == std::errc() && ptr == Token.data() + n;
}

} // namespace

bool TFilterFile::Open(const std::string& Path) {
    In.close();
    In.clear();
    In.open(Path, std::ios::binary);
    Bad = false;
    return In.is_open();
}

std::vector<double> TFilterFile::Read(std::size_t Count) {
    using Traits = std::char_traits<char>;
    std::streambuf& in = *In.rdbuf(); // a file that did not open reads as empty
    std::vector<double> values;
    std::string token;
    while (values.size() < Count && !Bad) {
        Traits::int_type c = in.sgetc();
        while (!Traits::eq_int_type(c, Traits::eof()) && IsSeparator(Traits::to_char_type(c)))
            c = in.snextc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            values.push_back(0.0); // missing at the end of the file
            continue;
        }
        token.clear();
        while (!Traits::eq_int_type(c, Traits::eof()) && !IsSeparator(Traits::to_char_type(c))) {
            token.push_back(Traits::to_char_type(c));
            c = in.snextc();
        }
        double value = 0;
        if (!ParseReal(token, value)) {
            Bad = true;
            break;
        }
        values.push_back(value);
    }
    return values;
}
