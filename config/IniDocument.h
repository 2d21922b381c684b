#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/IniSectionIndex.h"
#include "config/IniSyntax.h"

// One INI file's bytes (Windows-1251) with the edits made to them. The file is kept
// as read; a section that is edited gets a copy of its own, so every byte outside
// the edited lines stays as it was. The syntax is stated at the top of
// IniDocument.cpp. Views it returns are valid until the next Set or Rebase.
class IniDocument {
public:
    IniDocument();
    explicit IniDocument(std::string bytes);

    // The bytes it was made from, before any edit.
    const std::string& Base() const { return base_; }
    // The sections as the file spells their names, in file order, repeats included:
    // SectionName(0) .. SectionName(SectionCount() - 1).
    std::size_t SectionCount() const { return sections_.size() - 1; }
    std::string_view SectionName(std::size_t n) const { return Name(static_cast<std::uint32_t>(n + 1)); }
    // The key's value; false when the section or the key is missing or the key's
    // line has no '='.
    bool Find(std::string_view section, std::string_view key, std::string_view& value) const;
    // Names are taken as given (already trimmed); returns whether a byte changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // The whole file with every edit, in one buffer.
    std::string Serialise() const;
    // Takes the result of Serialise as the new base, with no edits left.
    void Rebase(std::string bytes);

private:
    static constexpr std::uint32_t kNone = IniSectionIndex::kMissing;

    // Section 0 holds the lines before the first header and has no name.
    struct Section {
        std::size_t begin;  // in base_, from the header line on
        std::size_t end;
        std::uint32_t nameOffset;  // within the section's text
        std::uint32_t nameLength;
        std::uint32_t bodyOffset;  // where the header line ends, line break or not
        std::uint32_t hash;
        std::uint32_t copy;  // index in copies_, or kNone while the text is base_'s
        bool first;          // of the sections of its name
    };

    void Parse();
    // Adds the section, not yet indexed.
    void PushSection(std::size_t begin, std::size_t end, std::uint32_t nameOffset, std::uint32_t nameLength,
                     std::uint32_t bodyOffset, std::uint32_t copy);
    // Enters the section in the index, and marks whether it is the first of its name.
    void Index(std::uint32_t section);
    void IndexSections();
    // Made without substr: its range checks, which these spans never fail, cost
    // more than the rest on the many look-ups of a load.
    std::string_view Text(std::uint32_t section) const {
        const Section& s = sections_[section];
        if (s.copy != kNone) return copies_[s.copy];
        return {base_.data() + s.begin, s.end - s.begin};
    }
    std::string_view Name(std::uint32_t section) const {
        const Section& s = sections_[section];
        const char* text = s.copy != kNone ? copies_[s.copy].data() : base_.data() + s.begin;
        return {text + s.nameOffset, s.nameLength};
    }
    // The first section of the name, or kNone.
    std::uint32_t FindSection(std::string_view name) const;
    std::uint32_t LookUpSection(std::string_view name) const;
    // The section's first key line of `key`.
    bool KeyLine(std::uint32_t section, std::string_view key, ini_syntax::LineSpan& line) const;
    // Whether the section's keys fit the table, which then holds them.
    bool TabulateKeys(std::uint32_t section) const;
    bool TabledKeyLine(std::uint32_t section, std::string_view key, ini_syntax::LineSpan& line) const;
    struct KeyEntry;
    const KeyEntry* TabledKey(std::string_view text, std::string_view key) const;
    bool SearchKeyLine(std::uint32_t section, std::string_view key, ini_syntax::LineSpan& line) const;
    // Whether it built the column for `key`.
    bool NoteWalk(std::uint32_t section, std::string_view key) const;
    void BuildColumn(std::string_view key) const;
    // Forgets what look-ups remembered of the text, which is about to change.
    void DropMemos();
    void Replace(std::uint32_t section, std::string text);
    void AppendSection(std::string_view name, std::string_view key, std::string_view value);
    std::string_view NewEnding() const;

    std::string base_;
    std::vector<std::string> copies_;
    std::vector<Section> sections_;
    IniSectionIndex index_;
    std::string_view newEnding_ = "\r\n";

    // The section found last, where the next look-up most likely starts.
    mutable std::uint32_t found_ = kNone;

    // A reader that walks the sections in file order asking each for one key (as a
    // load asks every channel section for its Modem) is given that key's line in
    // every section from one pass over the file, rather than a search per section.
    // Built once such a walk is under way; only while no section has been edited.
    mutable std::string walkKey_;
    mutable std::uint32_t walkSection_ = kNone;
    mutable std::uint32_t walkLength_ = 0;
    mutable std::string columnKey_;
    mutable std::vector<std::uint32_t> column_;  // per section: where the key line starts in Text(), or kNone
    mutable bool columnReady_ = false;

    // A reader that asks one section for one key after another (as a load reads a
    // modem's fields) is answered from a table of that section's keys, made at its
    // second read, rather than by searching the section again for every key. Only
    // for sections of a few dozen keys, which the table's plain search suits.
    static constexpr std::size_t kMaxTabledKeys = 64;
    struct KeyEntry {
        std::uint32_t keyBegin;  // within the section's text
        std::uint32_t keyLength;
        std::uint32_t lineBegin;
        std::uint32_t lineEnd;
        std::uint32_t lineNext;
    };
    mutable std::vector<KeyEntry> keys_;  // the first line of each key, in file order
    mutable std::uint32_t keysSection_ = kNone;
    mutable std::uint32_t lastKeySection_ = kNone;
    mutable std::uint32_t untabled_ = kNone;  // a section with too many keys for the table
};
