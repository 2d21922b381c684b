#include "config/ModemConfig.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "config/ModemDefaults.h"
#include "config/ModemSaveCheck.h"
#include "config/ModemWrites.h"
#include "ini/IniFile.h"
#include "ini/IniValueText.h"

namespace {

constexpr int kFirstModemFileField = fPort;
constexpr int kLastModemFileField = fHwFlowCtrl;
constexpr int kFirstChannelField = fLine;
constexpr int kLastChannelField = fCheckLineTime;
constexpr std::string_view kModemKey = "Modem";

std::string_view ModemKey(int field) { return kModemFieldNames[static_cast<std::size_t>(field)]; }

void ReadFields(const IniFile& file, const std::string& section, int first, int last, ModemEntry& entry) {
    for (int field = first; field <= last; ++field) {
        entry[field] = file.ReadString(section, ModemKey(field), MissingOnLoadValue(field));
    }
}

// For every Modem value the channel file holds, the first section in file order
// that carries it: what searching the sections afresh for each modem would find.
// A section without the key reads as the empty name, which no modem section has.
std::unordered_map<std::string, std::string> IndexChannels(const IniFile& channels) {
    std::unordered_map<std::string, std::string> firstByModem;
    for (IniFile::SectionValue& channel : channels.ReadSectionsWithKey(kModemKey)) {
        firstByModem.try_emplace(std::move(channel.value), std::move(channel.section));
    }
    return firstByModem;
}

// The channel section of the entry's own port when it names the entry, else the
// first in file order that does: a modem moved to another port and saved is bound
// to both, and the new one holds what the user set.
std::string ChannelOf(const IniFile& channels, const ModemEntry& entry, const std::string& firstNaming) {
    std::string own = ChannelSectionName(entry[fPort]);
    return ReadsAs(channels, own, kModemKey, entry.name) ? own : firstNaming;
}

void WriteSection(IniFile& file, const ModemEntry& entry, const SectionWrites& writes) {
    Apply(file, entry, writes);
    file.UpdateFile();
}

}  // namespace

std::vector<std::string> ModemSectionNames(const std::filesystem::path& folder) {
    return IniFile(ModemFilePath(folder)).ReadSections();
}

FolderSnapshot LoadModems(ModemList& list, const std::filesystem::path& folder) {
    const IniFile modems(ModemFilePath(folder));
    const IniFile channels(ChannelFilePath(folder));
    std::vector<std::string> modemSections = modems.ReadSections();
    modems.CheckReadable();
    const std::unordered_map<std::string, std::string> channelOf = IndexChannels(channels);
    channels.CheckReadable();

    // Collected first so that a failing read leaves the list as it was.
    std::vector<ModemEntry> loaded;
    loaded.reserve(channelOf.size());  // no more bound modems than Modem values
    for (std::string& section : modemSections) {
        const auto bound = channelOf.find(section);
        if (bound == channelOf.end()) continue;  // unbound: not shown, never deleted
        ModemEntry entry;
        entry.name = std::move(section);
        ReadFields(modems, entry.name, kFirstModemFileField, kLastModemFileField, entry);
        ReadFields(channels, ChannelOf(channels, entry, bound->second), kFirstChannelField, kLastChannelField, entry);
        loaded.push_back(std::move(entry));
    }
    for (ModemEntry& entry : loaded) list.Append(std::move(entry));
    if (!list.Empty()) list.Select(0);
    return {modems.Seen(), channels.Seen()};
}

bool SaveModems(const ModemList& list, const std::filesystem::path& folder, FolderSnapshot& seen,
                const SharedChannelQuestion& confirmShared) {
    if (list.Empty()) return true;
    IniFile modems(ModemFilePath(folder), seen.modems);
    IniFile channels(ChannelFilePath(folder), seen.channels);
    // Everything is checked before anything is written: a refused save writes nothing.
    CheckModemsSavable(list, modems, channels);
    modems.CheckWritable();
    channels.CheckWritable();
    if (confirmShared) {
        const std::vector<SharedChannel> shared = FindSharedChannels(list);
        if (!shared.empty() && !confirmShared(shared)) return false;
    }
    for (const ModemEntry& entry : list) {
        WriteSection(modems, entry, ModemSectionWrites(modems, entry));
        seen.modems = modems.Seen();
        WriteSection(channels, entry, ChannelSectionWrites(channels, entry));
        seen.channels = channels.Seen();
    }
    return true;
}

std::string ForeignLinkNotice(const std::filesystem::path& folder) {
    std::string notice = IniFile(ModemFilePath(folder)).ForeignLinkRefusal();
    if (notice.empty()) notice = IniFile(ChannelFilePath(folder)).ForeignLinkRefusal();
    return notice;
}

std::filesystem::path ForeignLinkIn(const std::filesystem::path& folder) {
    for (const std::filesystem::path& file : {ModemFilePath(folder), ChannelFilePath(folder)}) {
        if (!IniFile(file).ForeignLinkRefusal().empty()) return file;
    }
    return {};
}
