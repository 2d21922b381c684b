#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "config/Cp1251.h"

// The pieces of one INI line, on the file's own bytes (Windows-1251). The rules
// they follow are stated at the top of IniDocument.cpp.
namespace ini_syntax {

struct LineSpan {
    std::size_t begin;  // of the text
    std::size_t end;    // of the text, where the line break starts
    std::size_t next;   // after the line break
};

struct Entry {
    std::string_view key;
    std::optional<std::string_view> value;  // empty for a line without '='
};

// The line that starts at `pos` ends at LF, CRLF, a lone CR or the end of `text`.
// Blanks are space and tab, and what the Windows functions also take for blanks:
// vertical tab, form feed and the DOS end-of-file mark ^Z. Names compare
// case-insensitively as Windows compares them under the Cyrillic code page.

// Where the first CR or LF at or after `pos` is, or text.size(). Lines are short and
// there are many, so on little-endian machines it looks at eight bytes a step.
inline std::size_t LineBreakAt(std::string_view text, std::size_t pos) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighs = 0x8080808080808080ull;
        const auto hasZero = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
        for (; pos + 8 <= text.size(); pos += 8) {
            std::uint64_t w;
            std::memcpy(&w, text.data() + pos, 8);
            // The lowest flagged byte is always a true match; only bytes above it can be false.
            const std::uint64_t found = hasZero(w ^ (kOnes * '\n')) | hasZero(w ^ (kOnes * '\r'));
            if (found) return pos + static_cast<std::size_t>(std::countr_zero(found) / 8);
        }
    }
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') ++pos;
    return pos;
}

inline LineSpan NextLine(std::string_view text, std::size_t pos) {
    const std::size_t end = LineBreakAt(text, pos);
    std::size_t next = end;
    if (next < text.size()) {
        next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
    }
    return {pos, end, next};
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

inline std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

inline bool IsBlankLine(std::string_view line) { return Trim(line).empty(); }

// The name in a header line, one whose first non-blank character is '['.
inline std::string_view HeaderName(std::string_view line) {
    std::string_view rest = Trim(line).substr(1);
    const std::size_t close = rest.rfind(']');
    if (close != std::string_view::npos) rest = rest.substr(0, close);
    return Trim(rest);
}

inline Entry SplitEntry(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {Trim(line), std::nullopt};
    std::string_view value = Trim(line.substr(eq + 1));
    // Single quotes too, as the Windows functions read them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return {Trim(line.substr(0, eq)), value};
}

inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && cp1251::FoldByte(x) != cp1251::FoldByte(y)) return false;
    }
    return true;
}

// Eight bytes of a name, folded. ASCII, the usual case, folds eight bytes at once:
// the high bit of each byte says whether it lies in 'A'..'Z', and moved to 0x20
// it makes the letter small.
inline std::uint64_t FoldedWord(const char* bytes, std::size_t n) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    std::uint64_t word = 0;
    if (n == 8) {
        std::memcpy(&word, bytes, 8);
    } else {
        // Assembled in a register: a short copy into memory read back whole would stall.
        for (std::size_t j = 0; j < n; ++j) word |= std::uint64_t{static_cast<unsigned char>(bytes[j])} << (8 * j);
    }
    if (std::endian::native == std::endian::little && (word & kHighs) == 0) {
        const std::uint64_t atLeastA = word + kOnes * (0x80 - 'A');
        const std::uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);
        return word | ((atLeastA & ~pastZ & kHighs) >> 2);
    }
    word = 0;
    for (std::size_t j = 0; j < n; ++j) {
        word |= std::uint64_t{cp1251::FoldByte(static_cast<unsigned char>(bytes[j]))} << (8 * j);
    }
    return word;
}

// Of the folded name, eight bytes to a step: a load looks up thousands of names.
inline std::uint32_t NameHash(std::string_view name) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = kMix ^ name.size();
    for (std::size_t i = 0; i < name.size(); i += 8) {
        const std::size_t n = name.size() - i < 8 ? name.size() - i : 8;
        h = (h ^ FoldedWord(name.data() + i, n)) * kMix;
        h ^= h >> 29;
    }
    h *= kMix;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace ini_syntax
