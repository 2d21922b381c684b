/*
 * Works out which values of one list entry a section still needs and writes just those. The two
 * planning functions share one template that asks the file about each field and keeps the ones
 * that do not read as the entry's value yet; Apply then goes through that plan. Apply takes the
 * values from the entry again, so it needs the same entry, unchanged.
 */
#include "config/ModemWrites.h"

#include <string_view>

#include "config/ServerFiles.h"
#include "ini/IniValueText.h"

namespace {

constexpr std::string_view kModemKey = "Modem";

// The order in which the server's files have always been written; kept so that a
// section the save creates reads the same as before.
constexpr int kModemFileWriteOrder[] = {fPort,          fBaud,          fConnectTime,   fLockDTE,       fCheckDCD,
                                        fHwFlowCtrl,    fCmdInit,       fCmdLeasedLine, fCmdNoDialTone, fDialSuffix,
                                        fCmdDialPrefix, fAnswerCommand, fDialToneCheck, fCmdHangUp};
constexpr int kChannelWriteOrder[] = {kNameField, fMode, fLine, fRingCount, fCheckLineTime};

// Any field but kNameField goes into the table of names unchecked, so the order arrays may hold
// only it and valid field numbers.
std::string_view KeyOf(int field) {
    return field == kNameField ? kModemKey : kModemFieldNames[static_cast<std::size_t>(field)];
}

const std::string& ValueOf(const ModemEntry& entry, int field) {
    return field == kNameField ? entry.name : entry[field];
}

template <std::size_t N>
SectionWrites Writes(const IniFile& file, std::string section, const ModemEntry& entry, const int (&order)[N]) {
    SectionWrites writes{std::move(section), {}};
    for (int field : order) {
        // Asks with `writes.section`, since the parameter `section` has been moved from by now.
        if (!ReadsAs(file, writes.section, KeyOf(field), ValueOf(entry, field))) writes.fields.push_back(field);
    }
    return writes;
}

}  // namespace

SectionWrites ModemSectionWrites(const IniFile& modems, const ModemEntry& entry) {
    return Writes(modems, entry.name, entry, kModemFileWriteOrder);
}

SectionWrites ChannelSectionWrites(const IniFile& channels, const ModemEntry& entry) {
    return Writes(channels, ChannelSectionName(entry[fPort]), entry, kChannelWriteOrder);
}

void Apply(IniFile& file, const ModemEntry& entry, const SectionWrites& writes) {
    for (int field : writes.fields) file.WriteString(writes.section, KeyOf(field), IniValueText(ValueOf(entry, field)));
}
