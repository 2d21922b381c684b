/*
 * Counts the lines a write replaced or removed, by stripping the common start and end of the two
 * texts and counting what is left of the first.
 */
#include "LineChanges.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Lines with their endings: LF, CRLF or a lone CR.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        } else {
            // In "a\r\nb" the CR at 1 is followed by LF, so the line ends at 3; a lone CR or LF
            // adds one.
            end += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

}  // namespace

std::size_t ChangedLines(const std::string& before, const std::string& after) {
    const std::vector<std::string_view> a = Lines(before);
    const std::vector<std::string_view> b = Lines(after);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    std::size_t tail = 0;
    // Stopping at the head keeps a line from counting twice: A B C against A X C gives 3 - 1 - 1 =
    // 1.
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        ++tail;
    }
    return a.size() - head - tail;
}
