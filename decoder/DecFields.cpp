/*
 * Describes every entry field of the decoder window in two constant tables and turns typed text
 * into values. The decimal table holds the edit name, message name, range, default and character
 * limit. Each MaxLength equals the digit count of Max, for example 65536 gives 5, and every
 * Default lies inside its range. The readers return either the entry or the field's default with a
 * message, and the key filters decide which characters reach an edit. Lookup by edit name lets
 * settings checks reuse the same bounds the window enforces.
 */
#include "DecFields.h"

#include <stdexcept>

namespace {

// clang-format off
const TNumericField Numeric[] = {
    {"edNX",            "TPCH Nx",                        1, 128,   64,    3},
    {"edKX",            "TPCH Kx",                        1, 128,   57,    3},
    {"edNY",            "TPCH Ny",                        1, 128,   46,    3},
    {"edKY",            "TPCH Ky",                        1, 128,   39,    3},
    {"edNZ",            "TPCH Nz",                        0, 16,    0,     2},
    {"edKZ",            "TPCH Kz",                        0, 16,    0,     2},
    {"edReduce1",       "TPCH сокращение 1 оси",          0, 128,   0,     3},
    {"edReduce2",       "TPCH сокращение 1 плоскости",    0, 128,   0,     3},
    {"edNumBlocks",     "TPCH кол-во блоков",             1, 511,   1,     3},
    {"edUWLen",         "TPCH длина уникального слова",   1, 96,    20,    2},
    {"edSyncFindGain",  "TPCH порог синхр. при поиске",   1, 8,     1,     1},
    {"edSyncCheckGain", "TPCH порог синхр. при проверке", 1, 8,     3,     1},
    {"edDelLastBit",    "TPCH удаление последних бит",    0, 8192,  0,     4},
    {"edTPCNumBlocks",  "TPC кол-во блоков",              1, 511,   243,   3},
    {"edLDPCBlockLen",  "LDPC длина блока",               1, 65536, 16384, 5},
    {"edLDPCUWLen",     "LDPC длина уникального слова",   1, 96,    20,    2},
    {"edLDPCInfLen",    "LDPC длина инф. блока",          1, 65536, 16384, 5},
    {"edLDPCRowCount",  "LDPC количество строк",          1, 16384, 5488,  5},
    {"edLDPCColCount",  "LDPC количество столбцов",       1, 8,     3,     1},
};

// Hexadecimal fields carry no range; the readers only refuse an empty text or a character outside
// 0-9, A-F and a-f.
const THexField Hex[] = {
    {"edUW1",         "TPCH уникальное слово 0-31",  "00000000", 8},
    {"edUW2",         "TPCH уникальное слово 32-63", "00000000", 8},
    {"edUW3",         "TPCH уникальное слово 64-95", "00000000", 8},
    {"edAddSCRPol",   "TPCH скремблер полином",      "0000",     6},
    {"edAddSCRSet",   "TPCH скремблер установка",    "0000",     6},
    {"edLDPCUW0_31",  "LDPC уникальное слово 0-31",  "00000000", 8},
    {"edLDPCUW32_63", "LDPC уникальное слово 32-63", "00000000", 8},
    {"edLDPCUW64_95", "LDPC уникальное слово 63-95", "00000000", 8},
    {"edLDPCScrPol",  "LDPC скремблер полином",      "0000",     4},
    {"edLDPCScrUst",  "LDPC скремблер установка",    "0000",     4},
};
// clang-format on

bool Digit(char c) {
    // Only ASCII decimal digits count, so a sign, a space or a decimal point makes
    // ReadNumericField refuse the text.
    return c >= '0' && c <= '9';
}
bool HexDigit(char c) {
    // Both letter cases are accepted, and ReadHexField returns the text with its case unchanged.
    return Digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

// Shared by both readers for the error box of an empty entry.
std::string EmptyFieldText(const char* Name) {
    return std::string("В поле ") + Name + " ничего не введено!";
}

// Min and Max come from the field, so the message always matches the check InRange applies.
std::string RangeText(const TNumericField& Field) {
    return std::string("Диапазон вводимых значений в поле ") + Field.Name + " от " +
           std::to_string(Field.Min) + " до " + std::to_string(Field.Max) + "!";
}

TFieldRead<std::int64_t> ReadNumericField(const TNumericField& Field, const std::string& Text) {
    // An empty text is reported apart from a bad value, with an error box instead of an
    // information box.
    if (Text.empty())
        return {Field.Default, TFieldMessage{platform::MessageKind::Error, EmptyFieldText(Field.Name)}};
    std::int64_t value = 0;
    bool ok = true;
    // Digits are accumulated left to right, so leading zeros are harmless; for example, "007"
    // gives 7.
    for (char c : Text) {
        if (!Digit(c)) {
            ok = false;
            break;
        }
        value = value * 10 + (c - '0');
        // Stopping once value exceeds Max keeps the product below 10·Max + 9. For example, "99999"
        // in edNX (Max 128) stops at 999.
        if (value > Field.Max) { // also keeps long digit strings from overflowing
            ok = false;
            break;
        }
    }
    // The lower bound is checked only here. For example, "0" in edNX (Min 1) gets the range
    // message and the default 64.
    if (ok && InRange(Field, value))
        return {value, std::nullopt};
    return {Field.Default, TFieldMessage{platform::MessageKind::Information, RangeText(Field)}};
}

TFieldRead<std::string> ReadHexField(const THexField& Field, const std::string& Text) {
    if (Text.empty())
        return {Field.Default, TFieldMessage{platform::MessageKind::Error, EmptyFieldText(Field.Name)}};
    // Hex digits of any length are accepted, and the first foreign character refuses the whole
    // text.
    for (char c : Text)
        if (!HexDigit(c))
            return {Field.Default, TFieldMessage{platform::MessageKind::Information, HexOnlyText}};
    return {Text, std::nullopt};
}

bool NumericKey(char32_t c) {
    // Backspace (8) and Enter (13) pass so that editing and confirming still work in a filtered
    // edit.
    return c == 8 || c == 13 || (c >= U'0' && c <= U'9');
}

bool HexKey(char32_t c) {
    return NumericKey(c) || (c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f');
}

std::span<const TNumericField> NumericFields() {
    return Numeric;
}

std::span<const THexField> HexFields() {
    return Hex;
}

const TNumericField& NumericField(const std::string& Control) {
    // A linear search over the table; the edit names in each table are distinct, so the first
    // match is the only one.
    for (const TNumericField& f : Numeric)
        if (Control == f.Control)
            return f;
    // An unknown name throws; the loader's settings checks reach this through CheckField.
    throw std::out_of_range("no numeric field " + Control);
}

const THexField& HexField(const std::string& Control) {
    for (const THexField& f : Hex)
        if (Control == f.Control)
            return f;
    throw std::out_of_range("no hexadecimal field " + Control);
}
