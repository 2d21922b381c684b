#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ini/Cp1251.h"

// The pieces of one INI line, on the file's own bytes (Windows-1251), as the rules
// at the top of IniFile.h read them.
namespace ini_syntax {

struct Entry {
    std::string_view key;
    std::optional<std::string_view> value;  // empty for a line without '='
};

// No line of a file holds one: a text with one cannot be written, nor ever be read.
inline bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

inline std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The name in a line whose first non-blank character, at `open`, is '[': up to the
// line's last ']', trimmed; none when no ']' follows, and the line is no header.
inline std::optional<std::string_view> HeaderName(std::string_view line, std::size_t open) {
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || close < open) return std::nullopt;
    return Trim(line.substr(open + 1, close - open - 1));
}

inline Entry SplitEntry(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {Trim(line), std::nullopt};
    std::string_view value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return {Trim(line.substr(0, eq)), value};
}

// The name with every letter folded: names that compare alike fold alike.
inline std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(cp1251::FoldByte(static_cast<unsigned char>(c)));
    return folded;
}

inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (cp1251::FoldByte(static_cast<unsigned char>(a[i])) != cp1251::FoldByte(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace ini_syntax
