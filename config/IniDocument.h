#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/IniSectionIndex.h"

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
    // As the file spells them, in file order, repeats included.
    std::vector<std::string_view> SectionNames() const;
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
    void AddSection(std::size_t begin, std::size_t end, std::uint32_t nameOffset, std::uint32_t nameLength,
                    std::uint32_t bodyOffset, std::uint32_t copy);
    std::string_view Text(std::uint32_t section) const {
        const Section& s = sections_[section];
        if (s.copy != kNone) return copies_[s.copy];
        return std::string_view(base_).substr(s.begin, s.end - s.begin);
    }
    std::string_view Name(std::uint32_t section) const {
        return Text(section).substr(sections_[section].nameOffset, sections_[section].nameLength);
    }
    // The first section of the name, or kNone.
    std::uint32_t FindSection(std::string_view name) const;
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
};
