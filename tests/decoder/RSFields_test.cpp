// Readers of the Reed-Solomon window's fields: every field's bounds, messages and default,
// also for pasted text that is no number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "RSFields.h"

namespace {

// One row per field: the field object and its name, both messages, the bounds, the default, and
// texts just at and just past each bound.
struct FieldCase {
    const TRSField* field;
    const char* name;
    std::string empty;   // empty-field message
    std::string range;   // range message
    unsigned min, max;   // bounds
    unsigned def;        // default
    std::string defText; // the default as the field shows it
    // belowText is empty for a field whose minimum is 0, since no text reads below it.
    std::string minText, maxText, belowText, aboveText;
};

// The Sync field is hexadecimal, so its maximum is entered as "ff" and its default is shown as
// "FF".
const std::vector<FieldCase> Fields = {
    {&BlockLenIESSField, "edBlockLenIESS", "В поле RS-IESS размер блока ничего не введено!",
     "Диапазон вводимых значений в поле RS-IESS размер блока от 1 до 255!", 1, 255, 255, "255", "1", "255",
     "0", "256"},
    {&InfSymbCountField, "edInfSymbCount", "В поле RS-IESS кол-во информационных символов ничего не введено!",
     "Диапазон вводимых значений в поле RS-IESS кол-во информационных символов от 1 до 255!", 1, 255, 255,
     "255", "1", "255", "0", "65537"},
    {&StrShiftIESSField, "edStrShiftIESS", "В поле RS-IESS сдвиг строк ничего не введено!",
     "Диапазон вводимых значений в поле RS-IESS сдвиг строк от 1 до 128!", 1, 128, 16, "16", "1", "128", "0",
     "129"},
    {&StrCountIESSField, "edStrCountIESS", "В поле RS-IESS колличество строк ничего не введено!",
     "Диапазон вводимых значений в поле RS-IESS колличество строк от 2 до 16!", 2, 16, 16, "16", "2", "16",
     "1", "17"},
    {&BlockLenRSCField, "edBlockLenRSC", "В поле RS-C размер блока ничего не введено!",
     "Диапазон вводимых значений в поле RS-C размер блока от 1 до 255!", 1, 255, 255, "255", "1", "255", "0",
     "256"},
    // The С of "RS-С" is Cyrillic (U+0421, bytes D0 A1) in these two messages.
    {&StrCountRSCField, "edStrCountRSC", "В поле RS-\xD0\xA1 колличество строк ничего не введено!",
     "Диапазон вводимых значений в поле RS-\xD0\xA1 колличество строк от 2 до 16!", 2, 16, 16, "16", "2",
     "16", "1", "17"},
    {&SyncRSCField, "edSyncRSC", "В поле RS-C синхропризнак ничего не введено!",
     "Диапазон вводимых значений в поле RS-C синхропризнак от 0 до FF!", 0, 255, 255, "FF", "0", "ff", "",
     "100"},
};

class RSField : public ::testing::TestWithParam<FieldCase> {};

// Each field must accept its bounds with no message. An empty text yields the default and the
// empty-field message. Any other unusable text yields the default and the range message.
TEST_P(RSField, BoundsMessagesDefault) {
    const FieldCase& c = GetParam();
    const TRSField& f = *c.field;
    EXPECT_STREQ(f.Name, c.name);

    const TFieldReading atMin = ReadRSField(f, c.minText);
    EXPECT_EQ(atMin.Verdict, TFieldVerdict::Ok);
    EXPECT_EQ(atMin.Value, c.min);
    EXPECT_EQ(atMin.Message, "");
    const TFieldReading atMax = ReadRSField(f, c.maxText);
    EXPECT_EQ(atMax.Verdict, TFieldVerdict::Ok);
    EXPECT_EQ(atMax.Value, c.max);

    // An empty field is not an error of range: it gets its own verdict, but still falls back to
    // the default value and shown text.
    const TFieldReading empty = ReadRSField(f, "");
    EXPECT_EQ(empty.Verdict, TFieldVerdict::Empty);
    EXPECT_EQ(empty.Message, c.empty);
    EXPECT_EQ(empty.Value, c.def);
    EXPECT_EQ(empty.Shown, c.defText);

    // Overflowing digits, signs, inner or outer blanks, fractions, trailing letters and a Cyrillic
    // letter all get the same OutOfRange verdict as a number past the bound; there is no separate
    // verdict for text that is no number.
    std::vector<std::string> bad = {
        c.aboveText, "99999999999999999999999", "1 2", "-1", "+5", " 7", "7 ", "1.5", "12a", "\xD0\x9A"};
    // Skipped for Sync, whose minimum 0 has nothing below it.
    if (!c.belowText.empty())
        bad.push_back(c.belowText);
    // A letter digit tells the two bases apart: "1F" must fail in a decimal field, and "G" must
    // fail in the hex one.
    if (!f.Hex)
        bad.push_back("1F");
    else
        bad.push_back("G");
    for (const std::string& text : bad) {
        SCOPED_TRACE("text \"" + text + "\"");
        const TFieldReading r = ReadRSField(f, text);
        EXPECT_EQ(r.Verdict, TFieldVerdict::OutOfRange);
        EXPECT_EQ(r.Message, c.range);
        EXPECT_EQ(r.Value, c.def);
        EXPECT_EQ(r.Shown, c.defText);
    }
}

// Each instance is named after its field, so a failure points at that field.
INSTANTIATE_TEST_SUITE_P(Fields, RSField, ::testing::ValuesIn(Fields),
                         [](const auto& info) { return std::string(info.param.name); });

// Sync reads hex in either case and with leading zeros. Its text is two upper-case digits, so 50
// becomes "32" and 0x0A becomes "0A"; decimal fields print plain decimal.
TEST(RSFieldSync, HexadecimalEitherCase) {
    EXPECT_EQ(ReadRSField(SyncRSCField, "32").Value, 0x32u);
    EXPECT_EQ(ReadRSField(SyncRSCField, "aB").Value, 0xABu);
    EXPECT_EQ(ReadRSField(SyncRSCField, "00F").Value, 0x0Fu);
    EXPECT_EQ(RSFieldText(SyncRSCField, 0x0A), "0A");
    EXPECT_EQ(RSFieldText(SyncRSCField, 50), "32");
    EXPECT_EQ(RSFieldText(BlockLenIESSField, 204), "204");
}

// Leading zeros are plain digits, not an octal prefix: "007" reads as 7 and passes the minimum of
// 1.
TEST(RSFieldDecimal, LeadingZerosAreDigits) {
    EXPECT_EQ(ReadRSField(BlockLenIESSField, "007").Value, 7u);
    EXPECT_EQ(ReadRSField(BlockLenIESSField, "007").Verdict, TFieldVerdict::Ok);
}

} // namespace
