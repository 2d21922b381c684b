#include "cli/FolderProblems.h"

#include <fstream>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "cli/FieldInput.h"
#include "config/FieldCaptions.h"
#include "config/ModemConfig.h"
#include "config/ModemSaveCheck.h"
#include "config/NoticeWording.h"
#include "config/RefusalWording.h"
#include "config/SaveRefusal.h"
#include "config/SharedChannel.h"
#include "ini/Cp1251.h"
#include "ini/IniFile.h"
#include "ini/Utf8.h"

namespace {

std::string Folded(std::string_view name) { return cp1251::FoldedName(name).value_or(std::string(name)); }

// The save's check of each entry alone, against the files (its name and its text),
// then of its name against the entries before it: one sentence an entry, the first
// the window's save would say.
void EntryRefusals(const ModemList& list, IniFile& modems, IniFile& channels, std::vector<std::string>& problems) {
    std::unordered_map<std::string, int> first;
    for (int pos = 0; pos < list.Count(); ++pos) {
        const auto [earlier, unseen] = first.try_emplace(Folded(list.Name(pos)), pos);
        ModemList alone;
        alone.Append(list.At(pos));
        try {
            CheckModemsSavable(alone, modems, channels);
        } catch (const SaveRefusal& refusal) {
            problems.push_back(RefusalWording::Sentence(refusal, alone, FieldCaption(refusal.Field())));
            continue;
        }
        if (unseen) continue;
        const bool same = list.Name(earlier->second) == list.Name(pos);
        const SaveRefusal twin(pos, kNameField, same ? RefusalReason::SameNameTwice : RefusalReason::NameInOtherCase,
                               {}, earlier->second);
        problems.push_back(RefusalWording::Sentence(twin, list, {}));
    }
}

void SharedPorts(const ModemList& list, std::vector<std::string>& problems) {
    for (const SharedChannel& shared : FindSharedChannels(list)) {
        problems.push_back(NoticeWording::SharedChannelSentence(list, shared));
    }
}

void FieldValues(const ModemList& list, std::vector<std::string>& problems) {
    for (const ModemEntry& entry : list) {
        for (int field = 0; field < kModemFieldCount; ++field) {
            if (const std::optional<std::string> problem = ValueProblem(field, entry[field])) {
                problems.push_back(FieldOfModem(field, entry.name) + ": " + *problem);
            }
        }
    }
}

void ChannelsWithoutModem(const IniFile& modems, const IniFile& channels, std::vector<std::string>& problems) {
    const std::vector<std::string> sections = modems.ReadSections();
    const std::unordered_set<std::string> modemSections(sections.begin(), sections.end());
    for (const IniFile::SectionValue& channel : channels.ReadSectionsWithKey("Modem")) {
        if (channel.value.empty() || modemSections.contains(channel.value)) continue;
        problems.push_back("Канал «" + utf8::Printable(channel.section) + "» называет модем \"" +
                           utf8::Printable(channel.value) + "\", которого нет в файле модемов");
    }
}

// Cyrillic in Windows-1251 is almost never valid UTF-8 (a letter's byte is no lead
// byte followed by continuation bytes), so non-ASCII text that is all valid UTF-8,
// or a UTF-8 byte-order mark, means the file was saved in the wrong encoding.
bool LooksLikeUtf8(const std::string& bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return true;
    if (utf8::IsAscii(bytes)) return false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (!utf8::Next(bytes, pos)) return false;
    }
    return true;
}

void Encodings(const std::filesystem::path& folder, std::vector<std::string>& problems) {
    for (const std::filesystem::path& file : {ModemFilePath(folder), ChannelFilePath(folder)}) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (LooksLikeUtf8(bytes)) {
            problems.push_back("Файл " + file.filename().string() +
                               " записан, по-видимому, в UTF-8, а сервер и эта программа читают его в Windows-1251");
        }
    }
}

}  // namespace

std::vector<std::string> FindFolderProblems(const ModemList& list, const std::filesystem::path& folder) {
    // Not const: the save's check tries its writes on them (and takes them back).
    IniFile modems(ModemFilePath(folder));
    IniFile channels(ChannelFilePath(folder));
    std::vector<std::string> problems;
    EntryRefusals(list, modems, channels, problems);
    SharedPorts(list, problems);
    FieldValues(list, problems);
    ChannelsWithoutModem(modems, channels, problems);
    Encodings(folder, problems);
    return problems;
}
