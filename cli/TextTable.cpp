/*
 * Measures UTF-8 text in terminal columns and prints rows as an aligned grid. The header is simply
 * the first row. Cells are made printable as they are added, so Print measures exactly what it
 * shows. Print goes over the rows twice, because a column's width is known only after the last
 * row.
 */
#include "cli/TextTable.h"

#include <algorithm>
#include <iterator>

#include "ini/Utf8.h"

namespace {

// Both ends belong to the range; a single character has first equal to last, as 0xFEFF does.
struct Range {
    char32_t first;
    char32_t last;
};

// Combining marks and zero-width characters.
// clang-format off
constexpr Range kZeroWidth[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
                                {0x064B, 0x065F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064},
                                {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}};
// clang-format on
// East Asian wide and full-width characters, and the emoji blocks.
// clang-format off
constexpr Range kDoubleWidth[] = {{0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
                                  {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
                                  {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
                                  {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
// clang-format on

template <std::size_t N>
bool InAny(const Range (&ranges)[N], char32_t c) {
    return std::ranges::any_of(ranges, [c](const Range& r) { return c >= r.first && c <= r.last; });
}

std::size_t CharWidth(char32_t c) {
    if (InAny(kZeroWidth, c)) return 0;
    return InAny(kDoubleWidth, c) ? 2 : 1;
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    // The loop has no step of its own: Next moves pos past a character it decodes, and the branch
    // below steps over a byte it cannot.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::optional<char32_t> c = utf8::Next(text, pos);
        if (!c) {
            ++pos;  // a stray byte: shown as one replacement character
            ++width;
            continue;
        }
        width += CharWidth(*c);
    }
    return width;
}

TextTable::TextTable(std::vector<std::string> header) { Add(std::move(header)); }

void TextTable::Add(std::vector<std::string> row) {
    for (std::string& cell : row) cell = utf8::Printable(cell);
    rows_.push_back(std::move(row));
}

void TextTable::Print(std::ostream& out) const {
    std::vector<std::size_t> widths;
    for (const std::vector<std::string>& row : rows_) {
        // Rows may differ in length: widths grows to the longest so far and never shrinks, with
        // new columns starting at 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    }
    for (const std::vector<std::string>& row : rows_) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) line += "  ";
            line += row[i];
            // Cannot go below zero, since widths[i] is the maximum over these same cells. With
            // "ab" and "abcd" in a column, "ab" gets 2 blanks here and 2 more from the separator.
            if (i + 1 < row.size()) line.append(widths[i] - DisplayWidth(row[i]), ' ');
        }
        out << line << "\n";
    }
}
