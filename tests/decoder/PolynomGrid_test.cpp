// The non-standard polynomial: the word read from the grid's cells (hand-computed values), the
// entry that moves to the next cell and wraps, and the stored text that keeps every cell in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PolynomGrid.h"

namespace {

// 32 cells: the given texts first, then "0".
std::vector<std::string> Row(std::vector<std::string> first) {
    first.resize(32, "0");
    return first;
}
// prefix, then `zeros` "0" characters, then suffix.
std::string Text(const char* prefix, std::size_t zeros, const char* suffix = "") {
    return std::string(prefix).append(zeros, '0').append(suffix);
}
// 32 cells of "0" with "1" at the given columns (0-based).
std::vector<std::string> Ones(std::initializer_list<int> columns) {
    std::vector<std::string> cells(32, "0");
    for (int c : columns)
        cells[static_cast<std::size_t>(c)].assign(1, '1');
    return cells;
}

TEST(PolynomFromGrid, HandComputedWords) {
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        // L = 3; cells 0, 2 go to bits 2, 0; the leading term bit 3: 8 + 4 + 1.
        {"1011", Row({"1", "0", "1", "1"}), 13},
        {"zeros", Row({}), 0},
        {"first cell only", Ones({0}), 1},
        {"last cell only", Ones({31}), 2147483648u},
        // L = 1: bit 1 and cell 0 into bit 0.
        {"11", Ones({0, 1}), 3},
        // L = 1; cell 0 is "0": only the leading term.
        {"01", Ones({1}), 2},
        // L = 4: cell 0 -> bit 3; cell 3 -> bit 0: 16 + 8 + 1.
        {"1 0 0 1 1", Ones({0, 3, 4}), 25},
        // x^7 + x^6 + 1 written as cells 0 (bit 6), 6 (bit 0) and the leading cell 7: 128 + 64 + 1.
        {"v35 like", Ones({0, 6, 7}), 193},
        // x^23 + x^18 + 1: the leading cell 23, cell 4 -> bit 18, cell 22 -> bit 0.
        {"iess like", Ones({4, 22, 23}), (1u << 23) | (1u << 18) | 1u},
        // Everything but "1" is a zero: blanks, empty cells, "11", "x".
        {"odd texts", Row({"1", " 1", "", "11", "x", "1"}), (1u << 5) | (1u << 4)},
        {"all ones", std::vector<std::string>(32, "1"), 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PolynomFromGrid(c.cells, 31), c.expected);
    }
}

TEST(PolynomFromGrid, CellsPastNDoNotCount) {
    EXPECT_EQ(PolynomFromGrid(Ones({0, 3, 31}), 30), 12u); // L = 3: bit 3, cell 0 -> bit 2
    EXPECT_EQ(PolynomFromGrid({"1", "1"}, 31), 3u);        // n clipped to the cells present
    EXPECT_EQ(PolynomFromGrid({}, 31), 0u);
}

TEST(PolynomGrid, TypedDigitsFillAndMoveOn) {
    TPolynomGrid grid;
    grid.Show(std::string(32, '0'));
    for (char32_t key : {U'1', U'0', U'1'})
        EXPECT_TRUE(grid.KeyPress(key));
    EXPECT_EQ(grid.Cell(0), "1");
    EXPECT_EQ(grid.Cell(1), "0");
    EXPECT_EQ(grid.Cell(2), "1");
    EXPECT_EQ(grid.Column(), 3);
    // A letter is dropped and does not move the column.
    EXPECT_FALSE(grid.KeyPress(U'a'));
    EXPECT_FALSE(grid.KeyPress(U'2'));
    EXPECT_EQ(grid.Column(), 3);
    EXPECT_EQ(grid.Cell(3), "0");
    EXPECT_TRUE(grid.KeyPress(U'1'));
    EXPECT_EQ(grid.PolynomText(), Text("1011", 28));
    EXPECT_EQ(grid.Polynom(), 13u);
}

TEST(PolynomGrid, EntryWrapsAfterColumn32) {
    TPolynomGrid grid;
    grid.SetColumn(30);
    EXPECT_TRUE(grid.KeyPress(U'1'));
    EXPECT_EQ(grid.Column(), 31);
    EXPECT_TRUE(grid.KeyPress(U'1'));
    EXPECT_EQ(grid.Column(), 0);
    EXPECT_TRUE(grid.KeyPress(U'0'));
    EXPECT_EQ(grid.Column(), 1);
    EXPECT_EQ(grid.Cell(30), "1");
    EXPECT_EQ(grid.Cell(31), "1");
    EXPECT_EQ(grid.Cell(0), "0");
    // Out-of-range columns are ignored.
    grid.SetColumn(32);
    grid.SetColumn(-1);
    EXPECT_EQ(grid.Column(), 1);
}

// Backspace empties the cell and stays; the emptied cell keeps its place in the stored text, so
// the cells after it do not move on the next show.
TEST(PolynomGrid, EmptiedCellKeepsTheOthersPositions) {
    TPolynomGrid grid;
    grid.Show(Text("1011", 27, "1"));
    grid.SetColumn(1);
    EXPECT_TRUE(grid.KeyPress(8));
    EXPECT_EQ(grid.Column(), 1);
    EXPECT_EQ(grid.Cell(1), "");
    const std::string stored = grid.PolynomText();
    EXPECT_EQ(stored, Text("1011", 27, "1"));
    EXPECT_EQ(stored.size(), 32u);
    TPolynomGrid shown;
    shown.Show(stored);
    EXPECT_EQ(shown.Cell(2), "1");
    EXPECT_EQ(shown.Cell(31), "1");
    EXPECT_EQ(shown.Polynom(), grid.Polynom());
    // After Backspace the next digit still fills the cell and moves on.
    EXPECT_TRUE(grid.KeyPress(U'1'));
    EXPECT_EQ(grid.Cell(1), "1");
    EXPECT_EQ(grid.Column(), 2);
}

// A stored text shorter than the row fills only as many cells; the others keep their text.
TEST(PolynomGrid, ShortTextFillsItsCellsOnly) {
    TPolynomGrid grid;
    grid.Show(std::string(32, '1'));
    grid.Show("010");
    EXPECT_EQ(grid.Cell(0), "0");
    EXPECT_EQ(grid.Cell(1), "1");
    EXPECT_EQ(grid.Cell(2), "0");
    EXPECT_EQ(grid.Cell(3), "1");
    EXPECT_EQ(grid.Cell(31), "1");
    // A longer text fills the 32 cells only.
    grid.Show(std::string(40, '0'));
    EXPECT_EQ(grid.PolynomText(), std::string(32, '0'));
}

} // namespace
