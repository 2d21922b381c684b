#pragma once
#include <string>
#include <vector>

#include "config/ModemEntry.h"
#include "ini/IniFile.h"

// What a save writes for one entry into one section of a file: the section, and the
// fields whose values go into it (kNameField: the entry's name, which a channel's
// Modem key holds), in the order they are written. A key whose line already reads
// as the value stays as it is, whatever its spelling (quotes, blanks around '='),
// and so is not among them. The save and its check both go through these, so that
// the check sees what the save will write.
struct SectionWrites {
    std::string section;
    std::vector<int> fields;
};

// The entry's section of the modem file, as `modems` reads now.
SectionWrites ModemSectionWrites(const IniFile& modems, const ModemEntry& entry);
// The channel section of the entry's port, as `channels` reads now.
SectionWrites ChannelSectionWrites(const IniFile& channels, const ModemEntry& entry);
// Writes them into `file` (not flushed), each value in the form that reads back as
// it is.
void Apply(IniFile& file, const ModemEntry& entry, const SectionWrites& writes);
