#include "ini/IniValueText.h"

#include "ini/IniSyntax.h"

std::string IniValueText(std::string_view value) {
    if (ini_syntax::HasLineBreakOrNul(value)) return std::string(value);
    const std::string line = "k=" + std::string(value);
    if (ini_syntax::SplitEntry(line).value == value) return std::string(value);
    return "\"" + std::string(value) + "\"";
}

bool ReadsAs(const IniFile& file, std::string_view section, std::string_view key, std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos) return false;
    // The default has a line break, so it never passes for a value the file holds.
    return file.ReadString(section, key, "\n") == value;
}
