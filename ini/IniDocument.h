#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ini/Pieces.h"

// One INI file's bytes (Windows-1251) with the edits made to them, by the rules at
// the top of IniFile.h. Read once into sections; a section's lines are walked when
// it is asked for, as sections are a few lines each. An edit rewrites the text of
// its own section only, beside the bytes read, so that those stay the file's until
// the edited bytes are put in their place. Views it returns are valid until the
// next Set or Settle.
class IniDocument {
public:
    IniDocument() : IniDocument(std::string()) {}
    explicit IniDocument(std::string bytes);

    // The bytes read (or last settled), without the edits made since.
    const std::string& Unedited() const { return bytes_; }
    // Whether the edits since then changed a byte.
    bool Edited() const;
    // The whole file with every edit, in order: the runs of the bytes read between
    // edited sections, and the edited sections' new text. A flush writes them one
    // after another, so that a big file is never copied whole to be written.
    Pieces Contents() const;
    // Takes the edits into the bytes read, as a flush has written them, in place.
    void Settle();

    // The sections as the file spells their names, in file order, repeats included:
    // SectionName(0) .. SectionName(SectionCount() - 1).
    std::size_t SectionCount() const { return sections_.size() - 1; }
    std::string_view SectionName(std::size_t n) const;
    // Whether a section of the name is in the file (names compare without case).
    bool HasSection(std::string_view name) const { return FindSection(name).has_value(); }
    // The key's value; empty when the section or the key is missing or the key's
    // line has no '='. Section "" is the lines above the first header.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    struct NamedValue {
        std::string_view section;
        std::string_view value;
    };
    // The key's value in every section Find would read it from, in file order: the
    // first section of each name but "", where the key's line has an '='.
    std::vector<NamedValue> FindInEverySection(std::string_view key) const;
    // Names are taken as given: trimmed, with no line break, a key without '=' and
    // not starting with '['. Returns whether a byte changed.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Section {
        std::size_t begin;  // where its header line starts in bytes_; 0 for section 0
        // Where its name lies in the header line: edits never rewrite a header.
        std::uint32_t nameAt;
        std::uint32_t nameLength;
    };
    // The section's lines: its header (but for section 0) and those up to the next.
    std::string_view Text(std::size_t section) const;
    std::string_view UneditedText(std::size_t section) const { return UneditedRun(section, section + 1); }
    // The sections first .. end - 1 as read.
    std::string_view UneditedRun(std::size_t first, std::size_t end) const;
    std::optional<std::size_t> FindSection(std::string_view name) const;
    std::string_view NameOf(std::size_t section) const {
        return section == 0 ? std::string_view() : SectionName(section - 1);
    }
    void AddSection(std::size_t begin, std::string_view header, std::string_view name);
    void AppendSection(std::string_view name, std::string_view key, std::string_view value);
    void ApplyInPlace();

    std::string bytes_;
    // In file order. Section 0 is the lines above the first header.
    std::vector<Section> sections_;
    // Every section (0 included, named "") in buckets by the hash of its folded
    // name: heads_ holds each bucket's latest section, earlier_ the one before it in
    // the same bucket, so a chain runs back to the first of a name. Two vectors of
    // 32-bit section numbers (a file is at most IniFile::kMaxFileSize) and no copy
    // of a name: a map of folded names took twice as long to build on a 10 MB file,
    // and a table this small stays in the cache. A bucket for every two sections:
    // on a 100 MB file one for each took the index half again as long to build, its
    // writes missing the cache, while a look-up compares a name or two more.
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};
    static constexpr std::size_t kPerBucket = 2;
    std::vector<std::uint32_t> heads_;
    std::vector<std::uint32_t> earlier_;
    std::size_t BucketOf(std::string_view name) const;
    // Adds the latest section to its bucket.
    void Index(std::size_t section);
    // Buckets for the sections there are, each section's hash (held in earlier_,
    // where its link goes) made into the chains.
    void Chain();
    // Buckets for the sections there are, filled afresh from their names.
    void Reindex();
    // The edited sections' new text, by section; sections added at the end are
    // here alone.
    std::map<std::size_t, std::string> edits_;
    std::string newEnding_ = "\r\n";
};
