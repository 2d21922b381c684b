/*
 * Decides from the text alone whether a command line dials or answers. TakesTheLine looks for A/
 * first, then finds "AT" and walks the body command by command, each skip helper returning the
 * index just past what it consumed. Arguments have to be consumed along with their command: a
 * letter left behind would be read as a command of its own.
 */
#include "port/LineTaking.h"

#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view kPrefixes = "&\\%*#$:-)";

// toupper is undefined for most negative values, which a plain char above 127 can be, hence the
// cast.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

std::size_t SkipDigits(std::string_view line, std::size_t i) {
    while (i < line.size() && IsDigit(line[i])) ++i;
    return i;
}

// A +-command runs to the next ';' outside quotes, or to the end of the line.
std::size_t SkipExtended(std::string_view line, std::size_t i) {
    bool quoted = false;
    for (; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ';' && !quoted) return i + 1;
    }
    return i;
}

// Sn=v, Sn? or Sn.
std::size_t SkipRegister(std::string_view line, std::size_t i) {
    i = SkipDigits(line, i + 1);
    if (i < line.size() && line[i] == '?') return i + 1;
    if (i < line.size() && line[i] == '=') return SkipDigits(line, i + 1);
    return i;
}

// The letter after the prefix belongs to it, so the D of "&D2" is not taken for a dial.
std::size_t SkipPrefixed(std::string_view line, std::size_t i) {
    ++i;
    if (i < line.size() && IsLetter(line[i])) ++i;
    return SkipDigits(line, i);
}

bool BodyTakesTheLine(std::string_view body) {
    std::size_t i = 0;
    while (i < body.size()) {
        const char c = Upper(body[i]);
        if (c == 'D' || c == 'A') return true;
        if (c == '+') {
            i = SkipExtended(body, i + 1);
        } else if (c == 'S') {
            // In "ATS0=1DT5" this passes "S0=1", and the next character read is the D.
            i = SkipRegister(body, i);
        } else if (kPrefixes.find(c) != std::string_view::npos) {
            i = SkipPrefixed(body, i);
        } else if (IsLetter(c)) {
            i = SkipDigits(body, i + 1);
        } else {
            ++i;  // blanks, stray digits and signs
        }
    }
    return false;
}

std::size_t FindAttention(std::string_view line) {
    // Adding to i, rather than subtracting from the size, keeps an empty line from wrapping
    // around.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (Upper(line[i]) == 'A' && Upper(line[i + 1]) == 'T') return i;
    }
    return std::string_view::npos;
}

bool RepeatsLastLine(std::string_view line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (Upper(line[i]) == 'A' && line[i + 1] == '/') return true;
    }
    return false;
}

}  // namespace

bool TakesTheLine(std::string_view command) {
    if (RepeatsLastLine(command)) return true;
    const std::size_t at = FindAttention(command);
    return at != std::string_view::npos && BodyTakesTheLine(command.substr(at + 2));
}
