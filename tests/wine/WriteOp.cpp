/*
 * Builds the trial writes for one file from what the Windows functions list in it, writing nothing
 * itself. The first section and its first key fill a fixed table, then further keys and sections
 * add one write each.
 */
#include "WriteOp.h"

#include <algorithm>

#include "ProfileNames.h"

using profile_names::WindowsLower;
using profile_names::WindowsUpper;

std::vector<WriteOp> WriteOpsFor(const WindowsProfile& wine) {
    const std::vector<std::string> sections = wine.SectionNames();
    // In a file without sections the made-up name has no keys either, so "Port" stands in and
    // "changed value" adds a key.
    const std::string first = sections.empty() ? "Channels\\Com1" : sections.front();
    const std::vector<std::string> keys = wine.Keys(first);
    const std::string firstKey = keys.empty() ? "Port" : keys.front();
    std::vector<WriteOp> ops = {
        {"new section", "Channels\\Com9", "Modem", "Модем 9"},
        {"new key", first, "CheckLineTime", "5"},
        {"changed value", first, firstKey, "new value"},
        {"value written unchanged", first, firstKey, wine.ReadString(first, firstKey, "")},
        {"names in capitals", WindowsUpper(first), WindowsUpper(firstKey), "upper"},
        {"names in small letters", WindowsLower(first), WindowsLower(firstKey), "lower"},
        {"blanks around the value", first, "Port", "  spaced  "},
        {"quoted value", first, "Port", "'q'"},
        {"empty value", first, "Port", ""},
        {"line break in the value", first, "CmdInit", "AT\r\nATZ"},
        {"'=' in the key", first, "K=1", "v"},
        {"key opening a section", first, "[K]", "v"},
        {"no Windows-1251 form", first, "CmdInit", "日本"},
        {"empty section name", "", "Port", "1"},
    };
    // Index 0 is already in the table; six keys add indexes 1 to 3, a single key adds none.
    for (std::size_t k = 1; k < std::min<std::size_t>(keys.size(), 4); ++k) {
        ops.push_back({"other key", first, keys[k], "w"});
    }
    for (std::size_t s = 1; s < std::min<std::size_t>(sections.size(), 4); ++s) {
        ops.push_back({"other section", sections[s], "Modem", "m"});
    }
    // Between 14 and 20 writes, depending on the file.
    return ops;
}
