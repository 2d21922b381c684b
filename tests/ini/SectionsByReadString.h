#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ini/Cp1251.h"
#include "ini/IniFile.h"

using SectionValues = std::vector<std::pair<std::string, std::string>>;  // section, value

inline SectionValues Pairs(const std::vector<IniFile::SectionValue>& found) {
    SectionValues pairs;
    for (const IniFile::SectionValue& f : found) pairs.emplace_back(f.section, f.value);
    return pairs;
}

// What ReadSectionsWithKey must give, by the reads it stands for: the sections
// ReadSections lists, each name once, where ReadString finds a value (it gives
// neither of two different defaults).
inline SectionValues ByReadString(const IniFile& ini, const std::string& key) {
    SectionValues found;
    std::set<std::string> seen;
    for (const std::string& section : ini.ReadSections()) {
        if (!seen.insert(cp1251::FoldedName(section).value()).second) continue;
        const std::string value = ini.ReadString(section, key, "<a>");
        if (value == "<a>" && ini.ReadString(section, key, "<b>") == "<b>") continue;
        found.emplace_back(section, value);
    }
    return found;
}
