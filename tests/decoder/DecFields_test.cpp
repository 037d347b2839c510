// Entry fields of the FEC decoder window: every reader's bounds, messages and defaults.
#include <gtest/gtest.h>

#include <string>

#include "DecFields.h"

namespace {

using platform::MessageKind;

// Control is the key NumericField looks up. Name, Min and Max are spliced into the expected
// message texts.
struct TNumCase {
    const char* Control;
    const char* Name; // in the messages
    long Min, Max, Default;
};

// Names, ranges and defaults as the window documents them.
const TNumCase NumCases[] = {
    {"edNX", "TPCH Nx", 1, 128, 64},
    {"edKX", "TPCH Kx", 1, 128, 57},
    {"edNY", "TPCH Ny", 1, 128, 46},
    {"edKY", "TPCH Ky", 1, 128, 39},
    {"edNZ", "TPCH Nz", 0, 16, 0},
    {"edKZ", "TPCH Kz", 0, 16, 0},
    {"edReduce1", "TPCH сокращение 1 оси", 0, 128, 0},
    {"edReduce2", "TPCH сокращение 1 плоскости", 0, 128, 0},
    {"edNumBlocks", "TPCH кол-во блоков", 1, 511, 1},
    {"edUWLen", "TPCH длина уникального слова", 1, 96, 20},
    {"edSyncFindGain", "TPCH порог синхр. при поиске", 1, 8, 1},
    {"edSyncCheckGain", "TPCH порог синхр. при проверке", 1, 8, 3},
    {"edDelLastBit", "TPCH удаление последних бит", 0, 8192, 0},
    {"edTPCNumBlocks", "TPC кол-во блоков", 1, 511, 243},
    {"edLDPCBlockLen", "LDPC длина блока", 1, 65536, 16384},
    {"edLDPCUWLen", "LDPC длина уникального слова", 1, 96, 20},
    {"edLDPCInfLen", "LDPC длина инф. блока", 1, 65536, 16384},
    {"edLDPCRowCount", "LDPC количество строк", 1, 16384, 5488},
    {"edLDPCColCount", "LDPC количество столбцов", 1, 8, 3},
};

class DecNumericField : public ::testing::TestWithParam<TNumCase> {};

TEST_P(DecNumericField, BoundsMessagesAndDefault) {
    const TNumCase& c = GetParam();
    // Lookup by control name. An unknown name throws std::out_of_range, as
    // TheTableHoldsExactlyTheWindowsFields checks.
    const TNumericField& f = NumericField(c.Control);
    // For edNZ these come out as the texts ending "TPCH Nz от 0 до 16!" that
    // ZeroInNzIsTakenAndTwentyIsRefused spells out in full.
    const std::string empty = std::string("В поле ") + c.Name + " ничего не введено!";
    const std::string range = std::string("Диапазон вводимых значений в поле ") + c.Name + " от " +
                              std::to_string(c.Min) + " до " + std::to_string(c.Max) + "!";
    // Both bounds are taken as typed.
    for (long v : {c.Min, c.Max}) {
        const auto r = ReadNumericField(f, std::to_string(v));
        EXPECT_EQ(r.Value, v);
        // Message is empty when the text is taken, so its absence marks acceptance.
        EXPECT_FALSE(r.Message);
    }
    // Every refusal returns the field's documented default, never a clipped or partly parsed
    // value.
    const auto expectRefused = [&](const std::string& text, MessageKind kind, const std::string& message) {
        SCOPED_TRACE("\"" + text + "\"");
        const auto r = ReadNumericField(f, text);
        EXPECT_EQ(r.Value, c.Default);
        ASSERT_TRUE(r.Message);
        EXPECT_EQ(r.Message->Kind, kind);
        EXPECT_EQ(r.Message->Text, message);
    };
    // Empty input is the only refusal reported as an Error; range and malformed text are reported
    // as Information.
    expectRefused("", MessageKind::Error, empty);
    expectRefused(std::to_string(c.Max + 1), MessageKind::Information, range);
    // For a zero minimum the value below it is "-1", which the pasted list already covers.
    if (c.Min > 0)
        expectRefused(std::to_string(c.Min - 1), MessageKind::Information, range);
    // Pasted text that is not a plain decimal number counts as out of range.
    for (const char* pasted : {"-1", "12a", " 5", "0x10", "1.5", "99999999999999999999999"})
        expectRefused(pasted, MessageKind::Information, range);
    // The edit admits as many characters as the largest value needs.
    EXPECT_GE(f.MaxLength, int(std::to_string(c.Max).size()));
}

INSTANTIATE_TEST_SUITE_P(Fields, DecNumericField, ::testing::ValuesIn(NumCases),
                         [](const auto& info) { return std::string(info.param.Control); });

TEST(DecNumericFields, TheTableHoldsExactlyTheWindowsFields) {
    // Ten hex fields match the ten entries of HexCases, and the numeric count matches the 19 rows
    // of NumCases.
    EXPECT_EQ(NumericFields().size(), std::size(NumCases));
    EXPECT_EQ(HexFields().size(), 10u);
    EXPECT_THROW(NumericField("edNothing"), std::out_of_range);
}

TEST(DecNumericFields, ZeroInNzIsTakenAndTwentyIsRefused) {
    const TNumericField& nz = NumericField("edNZ");
    EXPECT_EQ(ReadNumericField(nz, "0").Value, 0);
    const auto r = ReadNumericField(nz, "20");
    ASSERT_TRUE(r.Message);
    EXPECT_EQ(r.Message->Text, "Диапазон вводимых значений в поле TPCH Nz от 0 до 16!");
    // 512 is one past edNumBlocks' maximum, so the field falls back to its default of 1.
    const auto blocks = ReadNumericField(NumericField("edNumBlocks"), "512");
    ASSERT_TRUE(blocks.Message);
    EXPECT_EQ(blocks.Message->Text, "Диапазон вводимых значений в поле TPCH кол-во блоков от 1 до 511!");
    EXPECT_EQ(blocks.Value, 1);
}

struct THexCase {
    const char* Control;
    const char* Name;
    // Hex values stay text, so the default is a digit string whose length follows the field (8 or
    // 4 digits).
    const char* Default;
};

const THexCase HexCases[] = {
    {"edUW1", "TPCH уникальное слово 0-31", "00000000"},
    {"edUW2", "TPCH уникальное слово 32-63", "00000000"},
    {"edUW3", "TPCH уникальное слово 64-95", "00000000"},
    {"edAddSCRPol", "TPCH скремблер полином", "0000"},
    {"edAddSCRSet", "TPCH скремблер установка", "0000"},
    {"edLDPCUW0_31", "LDPC уникальное слово 0-31", "00000000"},
    {"edLDPCUW32_63", "LDPC уникальное слово 32-63", "00000000"},
    {"edLDPCUW64_95", "LDPC уникальное слово 63-95", "00000000"},
    {"edLDPCScrPol", "LDPC скремблер полином", "0000"},
    {"edLDPCScrUst", "LDPC скремблер установка", "0000"},
};

class DecHexField : public ::testing::TestWithParam<THexCase> {};

TEST_P(DecHexField, EmptyAndPastedTextGiveTheDefault) {
    const THexCase& c = GetParam();
    const THexField& f = HexField(c.Control);
    // Accepted hex text is returned exactly as typed, with mixed-case letters included.
    const auto typed = ReadHexField(f, "0aF9");
    EXPECT_EQ(typed.Value, "0aF9"); // unchanged, letter case included
    EXPECT_FALSE(typed.Message);
    const auto empty = ReadHexField(f, "");
    EXPECT_EQ(empty.Value, c.Default);
    ASSERT_TRUE(empty.Message);
    EXPECT_EQ(empty.Message->Kind, MessageKind::Error);
    EXPECT_EQ(empty.Message->Text, std::string("В поле ") + c.Name + " ничего не введено!");
    // A non-hex letter, a 0x prefix, a leading space and a minus sign all give the default and the
    // hex-only message in an Information box.
    for (const char* pasted : {"12G4", "0x12", " 12", "-1"}) {
        SCOPED_TRACE(pasted);
        const auto r = ReadHexField(f, pasted);
        EXPECT_EQ(r.Value, c.Default);
        ASSERT_TRUE(r.Message);
        EXPECT_EQ(r.Message->Kind, MessageKind::Information);
        EXPECT_EQ(r.Message->Text, "В данном поле должны вводится только шестнадцатиричные(HEX) значения!");
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, DecHexField, ::testing::ValuesIn(HexCases),
                         [](const auto& info) { return std::string(info.param.Control); });

TEST(DecKeys, NumericAndHexadecimalFilters) {
    // Digits and the control codes 8 and 13 (backspace and carriage return) pass both key filters.
    for (char32_t c : {U'0', U'9', char32_t(8), char32_t(13)}) {
        EXPECT_TRUE(NumericKey(c));
        EXPECT_TRUE(HexKey(c));
    }
    for (char32_t c : {U'a', U'F', U'f', U'A'}) {
        EXPECT_FALSE(NumericKey(c));
        EXPECT_TRUE(HexKey(c));
    }
    // x is refused as well, so a 0x prefix cannot be typed into a hex field.
    for (char32_t c : {U'-', U'g', U'G', U' ', U'.', U'ж', U'x'}) {
        EXPECT_FALSE(NumericKey(c));
        EXPECT_FALSE(HexKey(c));
    }
}

} // namespace
