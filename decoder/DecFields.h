// Entry fields of the FEC decoder window: names in the messages, ranges, defaults, and the
// readers that turn a field's text into a value (plain C++; the window shows the messages and
// puts the default back into the field).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/MessageService.h"

// A decimal field: the value lies in Min..Max; Default replaces an empty or refused entry.
struct TNumericField {
    const char* Control; // the edit's name, e.g. "edNX"
    const char* Name;    // the field's name in its messages, e.g. "TPCH Nx"
    std::int64_t Min;
    std::int64_t Max;
    std::int64_t Default;
    int MaxLength; // characters the edit admits
};

// A hexadecimal text field: only an empty entry is refused.
struct THexField {
    const char* Control;
    const char* Name;
    const char* Default;
    int MaxLength;
};

// A box to show: error, warning or information, and its text.
struct TFieldMessage {
    platform::MessageKind Kind;
    std::string Text;
};

template <class T> struct TFieldRead {
    T Value;                              // the entry, or the field's default after a message
    std::optional<TFieldMessage> Message; // set when the entry was refused
};

// The window's texts of the key filters.
inline constexpr const char* NumericOnlyText = "В данном поле должны вводится только числовые значения!";
inline constexpr const char* HexOnlyText =
    "В данном поле должны вводится только шестнадцатиричные(HEX) значения!";

// "В поле <Name> ничего не введено!"
std::string EmptyFieldText(const char* Name);
// "Диапазон вводимых значений в поле <Name> от <Min> до <Max>!"
std::string RangeText(const TNumericField& Field);

// Empty text: error box with the empty-field text, the default. Decimal digits only and inside
// the range: the value. Anything else (out of range, or characters that are not digits, which
// only pasting can bring): information box with the range text, the default.
TFieldRead<std::int64_t> ReadNumericField(const TNumericField& Field, const std::string& Text);
// Empty text: error box with the empty-field text, the default text. Hexadecimal digits only:
// the text unchanged. Other characters (pasted): information box with the hexadecimal-only
// text, the default text.
TFieldRead<std::string> ReadHexField(const THexField& Field, const std::string& Text);

// Whether a character may be typed into a decimal / hexadecimal field (Backspace 8 and Enter 13
// included).
bool NumericKey(char32_t c);
bool HexKey(char32_t c);

// Every field of the window (the numeric ones of the non-standard TPC-Hamming page, the TPC
// block count and the LDPC page; the hexadecimal ones likewise).
std::span<const TNumericField> NumericFields();
std::span<const THexField> HexFields();
// A field by its edit's name; throws std::out_of_range for an unknown name.
const TNumericField& NumericField(const std::string& Control);
const THexField& HexField(const std::string& Control);
// Whether a value lies in the field's range.
inline bool InRange(const TNumericField& Field, std::int64_t Value) {
    return Value >= Field.Min && Value <= Field.Max;
}
