#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One INI file's bytes (Windows-1251) with the edits made to them, read once into
// lines, by the rules at the top of IniFile.h. An edit rewrites only the bytes of
// the lines it changes or adds. Views it returns are valid until the next Set.
class IniDocument {
public:
    IniDocument() : IniDocument(std::string()) {}
    explicit IniDocument(std::string bytes);

    // The whole file with every edit.
    const std::string& Bytes() const { return bytes_; }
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
    enum class Kind : std::uint8_t { Blank, Header, Entry };
    struct Line {
        std::size_t offset;  // in bytes_
        std::size_t length;  // without the line break
        std::uint8_t ending;  // the line break's length: 0, 1 or 2
        Kind kind;
    };

    static Kind KindOf(std::string_view line);
    // Splits bytes_[begin, end), which starts a line, into lines added to `lines`.
    void SplitLines(std::size_t begin, std::size_t end, std::vector<Line>& lines) const;
    std::string_view Text(std::size_t line) const { return {bytes_.data() + lines_[line].offset, lines_[line].length}; }
    // The line after the section's last.
    std::size_t SectionEnd(std::size_t section) const;
    // Where the line starts in bytes_; the end of bytes_ for the line after the last.
    std::size_t Offset(std::size_t line) const;
    std::optional<std::size_t> FindSection(std::string_view name) const;
    std::string_view NameOf(std::size_t section) const { return section == 0 ? std::string_view() : SectionName(section - 1); }
    // The section's first line of the key, or none.
    std::optional<std::size_t> FindKey(std::size_t section, std::string_view key) const;
    // Replaces `removed` bytes at `at`, within the section, with `text`, and reads
    // the section's lines again.
    void Splice(std::size_t section, std::size_t at, std::size_t removed, std::string_view text);
    void AppendSection(std::string_view name, std::string_view key, std::string_view value);

    std::string bytes_;
    std::vector<Line> lines_;
    // The first line of each section, in file order. Section 0 is the lines above
    // the first header and starts at line 0; the others start at their header.
    std::vector<std::size_t> sections_{0};
    // Where each section's name lies in its header line, read once: edits never
    // rewrite a header, so the place holds however the lines before it move.
    struct Span {
        std::size_t at;  // from the start of the line
        std::size_t length;
    };
    std::vector<Span> names_{{0, 0}};
    void AddSection(std::size_t header);
    // Every section (0 included, named "") in buckets by the hash of its folded
    // name: heads_ holds each bucket's latest section, earlier_ the one before it in
    // the same bucket, so a chain runs back to the first of a name. Nothing holds a
    // copy of a name: a file of many sections allocates the two vectors only.
    static constexpr std::size_t kNone = ~std::size_t{0};
    std::vector<std::size_t> heads_;
    std::vector<std::size_t> earlier_;
    std::size_t BucketOf(std::string_view name) const;
    // Adds the latest section to its bucket.
    void Index(std::size_t section);
    // Buckets for twice the sections there are, filled afresh.
    void Reindex();
    std::string newEnding_ = "\r\n";
};
