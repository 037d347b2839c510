/*
 * Describes the seven Reed-Solomon edit fields by name, messages, range, default and base, and
 * turns a field's text into a value. ReadRSField parses the digits and checks the range; on
 * failure it falls back to the default. RSFieldText produces the default's text so the field can
 * show it again.
 */
#include "RSFields.h"

#include <cstdio>

const TRSField BlockLenIESSField{"edBlockLenIESS",
                                 "В поле RS-IESS размер блока ничего не введено!",
                                 "Диапазон вводимых значений в поле RS-IESS размер блока от 1 до 255!",
                                 1,
                                 255,
                                 255,
                                 false};
const TRSField InfSymbCountField{
    "edInfSymbCount",
    "В поле RS-IESS кол-во информационных символов ничего не введено!",
    "Диапазон вводимых значений в поле RS-IESS кол-во информационных символов от 1 до 255!",
    1,
    255,
    255,
    false};
const TRSField StrShiftIESSField{"edStrShiftIESS",
                                 "В поле RS-IESS сдвиг строк ничего не введено!",
                                 "Диапазон вводимых значений в поле RS-IESS сдвиг строк от 1 до 128!",
                                 1,
                                 128,
                                 16,
                                 false};
const TRSField StrCountIESSField{"edStrCountIESS",
                                 "В поле RS-IESS колличество строк ничего не введено!",
                                 "Диапазон вводимых значений в поле RS-IESS колличество строк от 2 до 16!",
                                 2,
                                 16,
                                 16,
                                 false};
const TRSField BlockLenRSCField{"edBlockLenRSC",
                                "В поле RS-C размер блока ничего не введено!",
                                "Диапазон вводимых значений в поле RS-C размер блока от 1 до 255!",
                                1,
                                255,
                                255,
                                false};
// The row-count messages write the С of "RS-С" in Cyrillic, as the operator has always seen them.
const TRSField StrCountRSCField{"edStrCountRSC",
                                "В поле RS-\u0421 колличество строк ничего не введено!",
                                "Диапазон вводимых значений в поле RS-\u0421 колличество строк от 2 до 16!",
                                2,
                                16,
                                16,
                                false};
// This is the only hexadecimal field; its default 0xFF is shown as "FF".
const TRSField SyncRSCField{"edSyncRSC",
                            "В поле RS-C синхропризнак ничего не введено!",
                            "Диапазон вводимых значений в поле RS-C синхропризнак от 0 до FF!",
                            0,
                            0xFF,
                            0xFF,
                            true};

namespace {

// Returns the digit's value, or -1 for anything that is not a digit of the base; letters of either
// case count only in hexadecimal.
int DigitValue(char c, bool Hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (Hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (Hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

TFieldReading ReadRSField(const TRSField& Field, const std::string& Text) {
    TFieldReading reading;
    // Empty text never reads as a value, even though the loop leaves value at 0 for it.
    bool valid = !Text.empty();
    std::uint64_t value = 0;
    const unsigned base = Field.Hex ? 16 : 10;
    for (char c : Text) {
        const int digit = DigitValue(c, Field.Hex);
        // A character that is not a digit stops the reading, and the non-empty text then ends as
        // OutOfRange.
        if (digit < 0) {
            valid = false;
            break;
        }
        value = value * base + static_cast<unsigned>(digit);
        if (value > Field.Max) // stays out of range whatever follows; no overflow
            value = std::uint64_t{Field.Max} + 1;
    }
    // Example for the RS-IESS block length: "300" climbs 3, 30, 300, is held at 256 and is
    // refused. "0" is below Min 1 and is refused too, while "200" gives 200.
    if (valid && value >= Field.Min && value <= Field.Max) {
        reading.Value = static_cast<std::uint32_t>(value);
        // On success the text is kept as typed, so hexadecimal typed in lower case stays lower
        // case.
        reading.Shown = Text;
        return reading;
    }
    // Non-empty text that failed for any reason gets the range message.
    reading.Verdict = Text.empty() ? TFieldVerdict::Empty : TFieldVerdict::OutOfRange;
    reading.Message = Text.empty() ? Field.EmptyText : Field.RangeText;
    reading.Value = Field.Default;
    // The default is shown in the field's own format, for example "FF" for the sync field.
    reading.Shown = RSFieldText(Field, Field.Default);
    return reading;
}

std::string RSFieldText(const TRSField& Field, std::uint32_t Value) {
    if (!Field.Hex)
        return std::to_string(Value);
    char text[16];
    // At least two hexadecimal digits are written: 10 becomes "0A" and 255 becomes "FF".
    std::snprintf(text, sizeof text, "%02X", Value);
    return text;
}
