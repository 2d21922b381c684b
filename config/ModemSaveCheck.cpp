#include "config/ModemSaveCheck.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/Cp1251.h"
#include "config/SaveRefusal.h"
#include "config/IniSyntax.h"
#include "config/IniValueText.h"
#include "config/ModemConfig.h"
#include "config/Utf8.h"
#include "config/ModemEntry.h"

namespace {

// Why the text has no place on one line of a Windows-1251 file, or none.
std::optional<SaveRefusal> EncodingProblem(int pos, int field, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const std::optional<char32_t> c = utf8::Next(text, at);
        if (!c) return SaveRefusal(pos, field, RefusalReason::NotUtf8);
        if (*c == U'\r' || *c == U'\n' || *c == U'\0') return SaveRefusal(pos, field, RefusalReason::LineBreak);
        const std::string_view character = text.substr(start, at - start);
        if (!cp1251::HasForm(character)) {
            return SaveRefusal(pos, field, RefusalReason::NoCodePageForm, std::string(character));
        }
    }
    return std::nullopt;
}

// The name as section names compare: in the code page, every letter small.
std::string Folded(std::string_view name) { return cp1251::FoldedName(name).value_or(std::string(name)); }

// Where each name of the list first stands, by its folded form, so that a name
// that is another's over again, or but for letter case, is found at once among many.
class ListedNames {
public:
    explicit ListedNames(const ModemList& list) : list_(list) {
        for (int pos = 0; pos < list.Count(); ++pos) first_.try_emplace(Folded(list.Name(pos)), pos);
    }
    const std::string& Name(int pos) const { return list_.Name(pos); }
    // Why the entry at `pos` would save into the section of an entry before it.
    std::optional<SaveRefusal> ClashOf(int pos) const {
        const int first = first_.at(Folded(list_.Name(pos)));
        if (first == pos) return std::nullopt;
        const bool same = list_.Name(first) == list_.Name(pos);
        return SaveRefusal(pos, kNameField, same ? RefusalReason::SameNameTwice : RefusalReason::NameInOtherCase, {},
                           first);
    }

private:
    const ModemList& list_;
    std::unordered_map<std::string, int> first_;
};

// The modem file's sections by their folded form, the first of each kept.
class SectionNames {
public:
    explicit SectionNames(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) first_.try_emplace(Folded(name), &name);
    }
    // A section that differs from `name` only in letter case: the file would hold one
    // section for both, spelled the other way, and the load binds by exact spelling.
    const std::string* TwinOf(const std::string& name) const {
        const auto found = first_.find(Folded(name));
        return found != first_.end() && *found->second != name ? found->second : nullptr;
    }

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, const std::string*> first_;
};

// The name is a section name in the modem file and the value of Modem in the
// channel file; the load binds the two by exact spelling.
std::optional<SaveRefusal> NameProblem(int pos, const ListedNames& listed, const SectionNames& sections) {
    const std::string& name = listed.Name(pos);
    if (name.empty()) return SaveRefusal(pos, kNameField, RefusalReason::EmptyName);
    if (std::optional<SaveRefusal> problem = EncodingProblem(pos, kNameField, name)) return problem;
    if (ini_syntax::Trim(name).size() != name.size()) return SaveRefusal(pos, kNameField, RefusalReason::BlanksAtEnds);
    if (const std::string* twin = sections.TwinOf(name)) {
        return SaveRefusal(pos, kNameField, RefusalReason::SectionInOtherCase, *twin);
    }
    return listed.ClashOf(pos);
}

// What the keys of each channel section will read when the save comes to an entry:
// the file as it is now, until an earlier entry on the same port has written them.
class ChannelsDuringSave {
public:
    explicit ChannelsDuringSave(const IniFile& channels) : channels_(channels) {}

    bool ReadsAs(const ModemEntry& entry, int field) const {
        const std::string section = ChannelSectionName(entry[fPort]);
        const auto written = lastWriter_.find(Key(section));
        if (written != lastWriter_.end()) return (*written->second)[field] == entry[field];
        return ::ReadsAs(channels_, section, kModemFieldNames[static_cast<std::size_t>(field)], entry[field]);
    }
    void Written(const ModemEntry& entry) { lastWriter_[Key(ChannelSectionName(entry[fPort]))] = &entry; }

private:
    static std::string Key(const std::string& section) { return Folded(ini_syntax::Trim(section)); }

    const IniFile& channels_;
    std::unordered_map<std::string, const ModemEntry*> lastWriter_;
};

void CheckFields(int pos, const ModemEntry& entry, const IniFile& modems, const ChannelsDuringSave& channels) {
    for (int field = 0; field < kModemFieldCount; ++field) {
        const bool channelField = field >= fLine;
        const bool untouched =
            channelField ? channels.ReadsAs(entry, field)
                         : ReadsAs(modems, entry.name, kModemFieldNames[static_cast<std::size_t>(field)], entry[field]);
        if (untouched) continue;
        if (std::optional<SaveRefusal> problem = EncodingProblem(pos, field, entry[field])) throw *problem;
    }
}

}  // namespace

void CheckModemsSavable(const ModemList& list, const IniFile& modems, const IniFile& channels) {
    const ListedNames listed(list);
    const SectionNames sections(modems.ReadSections());
    ChannelsDuringSave channelsDuringSave(channels);
    for (int pos = 0; pos < list.Count(); ++pos) {
        const ModemEntry& entry = list.At(pos);
        if (std::optional<SaveRefusal> problem = NameProblem(pos, listed, sections)) throw *problem;
        CheckFields(pos, entry, modems, channelsDuringSave);
        channelsDuringSave.Written(entry);
    }
}
