#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Columns a terminal gives the UTF-8 text: 1 a character (Cyrillic included), 2 for
// East Asian wide ones, 0 for combining marks and zero-width characters.
std::size_t DisplayWidth(std::string_view text);

// A table for the terminal: each column as wide as its widest cell on screen, two
// blanks between columns, no blanks after the last. Cells are shown printable
// (a tab or control character as its escape), so no cell breaks the grid.
class TextTable {
public:
    explicit TextTable(std::vector<std::string> header);
    void Add(std::vector<std::string> row);
    void Print(std::ostream& out) const;

private:
    std::vector<std::vector<std::string>> rows_;
};
