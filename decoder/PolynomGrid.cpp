/*
 * Keeps the 32 polynomial cells and the current column, and admits typed digits and Backspace. It
 * reads the row back as stored text, or as a polynomial word through PolynomFromGrid.
 */
#include "PolynomGrid.h"

#include <algorithm>

std::uint32_t PolynomFromGrid(const std::vector<std::string>& Cells, int n) {
    const int last = std::min<int>(n, static_cast<int>(Cells.size()) - 1);
    const int top = std::min(last, 31);
    int L = 0;
    for (int j = 0; j <= top; ++j)
        if (Cells[static_cast<std::size_t>(j)] == "1")
            L = j;
    // This check comes before any cell is indexed, so empty cells or a negative n give 0.
    if (top < 0)
        return 0;
    std::uint32_t result = 0;
    if (Cells[static_cast<std::size_t>(L)] == "1")
        result |= std::uint32_t{1} << L;
    // Cells below L are read in reverse. Cells 1, 0, 1, 1 with n = 3 give L = 3 and bit 3, then
    // bits 0 and 2 from cells 2 and 0, for word 13.
    for (int b = 0; b < L; ++b)
        if (Cells[static_cast<std::size_t>(L - 1 - b)] == "1")
            result |= std::uint32_t{1} << b;
    return result;
}

void TPolynomGrid::SetColumn(int Column) {
    if (Column >= 0 && Column < CellCount)
        FColumn = Column;
}

void TPolynomGrid::Show(const std::string& PolynomC) {
    const std::size_t count = std::min<std::size_t>(PolynomC.size(), CellCount);
    for (std::size_t c = 0; c < count; ++c)
        FCells[c] = std::string(1, PolynomC[c]);
}

bool TPolynomGrid::KeyPress(char32_t Key) {
    // The flag is set before the edit, so only a typed 0 or 1 moves the entry on.
    FKeyPressed = true;
    switch (Key) {
    case U'0':
        SetEditText("0");
        return true;
    case U'1':
        SetEditText("1");
        return true;
    case 8:
        SetEditText("");
        return true;
    default:
        return false;
    }
}

void TPolynomGrid::SetEditText(const std::string& Text) {
    FCells[static_cast<std::size_t>(FColumn)] = Text;
    if ((Text == "0" || Text == "1") && FKeyPressed) {
        FKeyPressed = false;
        FColumn = (FColumn + 1) % CellCount;
    }
}

std::string TPolynomGrid::PolynomText() const {
    std::string text;
    for (const auto& cell : FCells)
        text += cell == "1" ? '1' : '0';
    return text;
}

std::uint32_t TPolynomGrid::Polynom() const {
    return PolynomFromGrid(std::vector<std::string>(FCells.begin(), FCells.end()), CellCount - 1);
}
