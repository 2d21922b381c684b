#include "config/IniValueText.h"

#include "config/IniSyntax.h"

namespace {

// No line of a file holds one, so no key ever reads as a text with one.
bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::string IniValueText(std::string_view value) {
    if (HasLineBreakOrNul(value)) return std::string(value);
    const std::string line = "k=" + std::string(value);
    if (ini_syntax::SplitEntry(line).value == value) return std::string(value);
    return "\"" + std::string(value) + "\"";
}

bool ReadsAs(const IniFile& file, std::string_view section, std::string_view key, std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos) return false;
    // The default has a line break, so it never passes for a value the file holds.
    return file.ReadString(section, key, "\n") == value;
}
