#include "config/Conversions.h"

#include <cstdint>
#include <limits>
#include <string>

#include "ini/Cp1251.h"

namespace {

constexpr int kMaxHexDigits = 8;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the hex prefix at the start of text, or 0. A "0" counts as the start
// of "0x" only when the x follows; otherwise it is a decimal digit.
std::size_t HexPrefixLength(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return 1;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 2;
    return 0;
}

// The digits are a 32-bit pattern: eight significant digits at most, leading
// zeros not counted, so 0xFFFFFFFF is -1 and 0x000000001 is 1.
std::optional<int> ParseHexDigits(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t pattern = 0;
    int significant = 0;
    for (char c : digits) {
        const int value = HexDigitValue(c);
        if (value < 0) return std::nullopt;
        if (significant == 0 && value == 0) continue;
        if (++significant > kMaxHexDigits) return std::nullopt;
        pattern = (pattern << 4) | static_cast<std::uint32_t>(value);
    }
    return static_cast<int>(pattern);  // two's complement, as the platform reads it
}

std::optional<int> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Magnitudes are checked against 2^31 as they grow, so no digit count can overflow.
    const std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (!IsDecimalDigit(c)) return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Folded code-page bytes of a text, so that Cyrillic letters compare without
// regard to case as the platform compares them. Text the code page cannot hold
// is kept as it is and so only matches itself.
std::string FoldedKey(std::string_view utf8) {
    const std::optional<std::string> folded = cp1251::FoldedName(utf8);
    if (!folded) return "\x01" + std::string(utf8);  // never equal to an encodable text
    return "\x02" + *folded;
}

}  // namespace

std::optional<int> TryStrToInt(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    const std::size_t prefix = HexPrefixLength(text);
    if (prefix > 0) return ParseHexDigits(text.substr(prefix));
    return ParseDecimal(text);
}

int StrToInt(std::string_view text) {
    if (std::optional<int> value = TryStrToInt(text)) return *value;
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

int StrToIntDef(std::string_view text, int fallback) { return TryStrToInt(text).value_or(fallback); }

bool ReadCheckField(std::string_view text) { return (StrToIntDef(text, 1) & 0xFF) != 0; }

std::string WriteCheckField(bool checked) { return checked ? "1" : "0"; }

int ReadFlowControl(std::string_view text) {
    const int index = StrToInt(text);
    if (index < -1) return -1;
    if (index > 1) return 1;
    return index;
}

int FindItemText(const std::vector<std::string>& items, std::string_view text) {
    const std::string wanted = FoldedKey(text);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (FoldedKey(items[i]) == wanted) return static_cast<int>(i);
    }
    return -1;
}

// A busy port is still the modem's port: the server holds its ports while it runs.
int FindPortItem(const std::vector<int>& numbers, std::string_view portValue) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (std::to_string(numbers[i]) == portValue) return static_cast<int>(i);
    }
    return -1;
}
