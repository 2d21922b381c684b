#include "config/ModemSaveCheck.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/ModemEntry.h"
#include "config/ModemWrites.h"
#include "config/SaveRefusal.h"
#include "ini/Cp1251.h"
#include "ini/IniSyntax.h"
#include "ini/Utf8.h"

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

// Where each name of the list first stands, by its folded form, so that a name
// that is another's over again, or but for letter case, is found at once among many.
class ListedNames {
public:
    explicit ListedNames(const ModemList& list) : list_(list) {
        for (int pos = 0; pos < list.Count(); ++pos) first_.try_emplace(cp1251::FoldedOrAsIs(list.Name(pos)), pos);
    }
    const std::string& Name(int pos) const { return list_.Name(pos); }
    // Why the entry at `pos` would save into the section of an entry before it.
    std::optional<SaveRefusal> ClashOf(int pos) const {
        const int first = first_.at(cp1251::FoldedOrAsIs(list_.Name(pos)));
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
class SectionsByFoldedName {
public:
    explicit SectionsByFoldedName(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) first_.try_emplace(cp1251::FoldedOrAsIs(name), &name);
    }
    // A section that differs from `name` only in letter case: the file would hold one
    // section for both, spelled the other way, and the load binds by exact spelling.
    const std::string* TwinOf(const std::string& name) const {
        const auto found = first_.find(cp1251::FoldedOrAsIs(name));
        return found != first_.end() && *found->second != name ? found->second : nullptr;
    }

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, const std::string*> first_;
};

// The name is a section name in the modem file and the value of Modem in the
// channel file; the load binds the two by exact spelling.
std::optional<SaveRefusal> NameProblem(int pos, const ListedNames& listed, const SectionsByFoldedName& sections) {
    const std::string& name = listed.Name(pos);
    if (name.empty()) return SaveRefusal(pos, kNameField, RefusalReason::EmptyName);
    if (std::optional<SaveRefusal> problem = EncodingProblem(pos, kNameField, name)) return problem;
    if (ini_syntax::Trim(name).size() != name.size()) return SaveRefusal(pos, kNameField, RefusalReason::BlanksAtEnds);
    if (const std::string* twin = sections.TwinOf(name)) {
        return SaveRefusal(pos, kNameField, RefusalReason::SectionInOtherCase, *twin);
    }
    return listed.ClashOf(pos);
}

// The fields the save will write for the entry, in field order, so that the first
// field of the entry that cannot be written is the one reported.
std::vector<int> FieldsWritten(const SectionWrites& modemWrites, const SectionWrites& channelWrites) {
    std::vector<int> fields;
    for (const SectionWrites* writes : {&modemWrites, &channelWrites}) {
        for (int field : writes->fields) {
            if (field != kNameField) fields.push_back(field);  // the name has its own checks
        }
    }
    std::ranges::sort(fields);
    return fields;
}

// The save's writes for the entry tried on the files as the entries before it left
// them: a line that already reads as the value is no reason to refuse.
void CheckFields(int pos, const ModemEntry& entry, IniFile& modems, IniFile& channels) {
    const SectionWrites modemWrites = ModemSectionWrites(modems, entry);
    const SectionWrites channelWrites = ChannelSectionWrites(channels, entry);
    for (int field : FieldsWritten(modemWrites, channelWrites)) {
        if (std::optional<SaveRefusal> problem = EncodingProblem(pos, field, entry[field])) throw *problem;
    }
    Apply(modems, entry, modemWrites);
    Apply(channels, entry, channelWrites);
}

// Keeps the check's writes from reaching the files: they are forgotten however the
// check ends.
class DryRun {
public:
    DryRun(IniFile& modems, IniFile& channels) : modems_(modems), channels_(channels) {}
    ~DryRun() {
        modems_.DiscardWrites();
        channels_.DiscardWrites();
    }
    DryRun(const DryRun&) = delete;
    DryRun& operator=(const DryRun&) = delete;

private:
    IniFile& modems_;
    IniFile& channels_;
};

}  // namespace

void CheckModemsSavable(const ModemList& list, IniFile& modems, IniFile& channels) {
    const ListedNames listed(list);
    const SectionsByFoldedName sections(modems.ReadSections());
    const DryRun dryRun(modems, channels);
    for (int pos = 0; pos < list.Count(); ++pos) {
        if (std::optional<SaveRefusal> problem = NameProblem(pos, listed, sections)) throw *problem;
        CheckFields(pos, list.At(pos), modems, channels);
    }
}
