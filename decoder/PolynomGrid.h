// The non-standard descrambler polynomial as the operator enters it: a row of 32 cells of "0"/"1",
// the polynomial word read from them and the entry rules of the row (a typed digit fills the
// current cell and moves on to the next, wrapping after the last). Plain data, no windows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Polynomial word of cells 0..n: L := the last cell in 0..n that is exactly "1" (0 when none);
// bit L := cell L is "1"; bit b (b < L) := cell L - 1 - b is "1"; bits above L are 0. The first
// cell thus becomes bit L - 1 and the last "1" the leading term. n is clipped to the cells
// present; only the text "1" counts as a one.
std::uint32_t PolynomFromGrid(const std::vector<std::string>& Cells, int n);

class TPolynomGrid {
  public:
    static constexpr int CellCount = 32;

    // The cells' texts, column 1 first.
    const std::array<std::string, CellCount>& Cells() const { return FCells; }
    const std::string& Cell(int Column) const { return FCells[static_cast<std::size_t>(Column)]; }
    // Column 0..31 that typing goes into.
    int Column() const { return FColumn; }
    // Another column becomes current (a click, the arrow keys); out-of-range columns are ignored.
    void SetColumn(int Column);

    // Shows a stored polynomial text: cell c := character c for as many cells as the text has
    // characters (at most 32); the other cells keep their text.
    void Show(const std::string& PolynomC);

    // A key typed into the grid (a character code; 8 = Backspace). Returns whether the key is
    // admitted: "0" and "1" fill the current cell and move to the next column (after column 32
    // back to column 1); Backspace empties the current cell and stays. Every other key is dropped.
    bool KeyPress(char32_t Key);

    // The stored text of the row: one character per cell, column 1 first; an empty cell or any
    // text other than "1" reads "0", so every cell keeps its position.
    std::string PolynomText() const;
    // PolynomFromGrid of the row (cells 0..31).
    std::uint32_t Polynom() const;

  private:
    // A cell's text was edited: with a key press pending and the text exactly "0" or "1", the
    // entry moves on to the next column.
    void SetEditText(const std::string& Text);

    std::array<std::string, CellCount> FCells{};
    int FColumn = 0;
    bool FKeyPressed = false; // a key was pressed in the grid and the entry has not moved since
};
