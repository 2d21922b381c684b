// The INI syntax, as the Windows private-profile functions read it. All of it:
//
// - A line ends in LF, CRLF or a lone CR; the last line may have no ending. Every
//   line keeps its own ending. Lines we add end like the file's first line that has
//   an ending, or in CRLF when none has.
// - Blanks are space, tab, vertical tab, form feed and ^Z (IsBlank).
// - A header is a line whose first non-blank character is '[' and that has a ']'
//   after it. The section name runs to the last ']' on the line, trimmed of blanks.
//   The section holds the lines up to the next header. A line that opens with '['
//   but has no ']' is a key line like any other.
// - The lines before the first header belong to no section; they are read as the
//   section named "" (so a header "[]" names a section that nothing can reach).
//   ReadSections lists no section with an empty name.
// - Inside a section, a blank line is nothing. Any other line is a key: the text up
//   to its first '=' (the whole line when there is no '='), trimmed. After the '='
//   comes the value, trimmed; a value of two or more characters between double
//   quotes, or between single quotes, loses them. A key with no '=' has no value:
//   reading it gives the default, and it still hides a later line of the same key.
// - There are no comments: ";Port=3" is the key ";Port".
// - Names compare without case, Cyrillic included (cp1251::FoldByte). The first
//   section of a name is the only one read or written, and within it the first key.
//
// Edits: a key's line is rewritten as key (as the file spells it) '=' value, with the
// line's ending, unless the value already reads so. A new key follows the last
// non-blank line of its section; a new section goes at the file's end, after a line
// break if the file lacks a final one. Nothing else changes a byte.
#include "config/IniDocument.h"

#include <cstring>

#include "config/IniSyntax.h"

using namespace ini_syntax;

namespace {

// Whether the line is a key line of `key`: its text before the first '=' (or the
// whole line), trimmed, is `key` but for case. Matched in place, as most lines of a
// section are passed over.
bool IsKeyLine(std::string_view line, std::string_view key) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size() || line.size() - i < key.size()) return false;
    if (!SameName(line.substr(i, key.size()), key)) return false;
    i += key.size();
    while (i < line.size() && IsBlank(line[i])) ++i;
    return i == line.size() || line[i] == '=';
}

// Exactly equal; names differ most at their ends, so that is looked at first.
bool SameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (!a.empty() && a.back() != b.back()) return false;
    std::size_t i = 0;
    for (; i + 8 <= a.size(); i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y) return false;
    }
    for (; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

bool EndsInLineBreak(std::string_view text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// Whether the '[' at `pos` opens a line, blanks aside; `lineStart` is where that line starts.
bool OpensLine(std::string_view text, std::size_t pos, std::size_t& lineStart) {
    while (pos > 0 && IsBlank(text[pos - 1])) --pos;
    lineStart = pos;
    return pos == 0 || text[pos - 1] == '\n' || text[pos - 1] == '\r';
}

}  // namespace

IniDocument::IniDocument() { Parse(); }

IniDocument::IniDocument(std::string bytes) : base_(std::move(bytes)) { Parse(); }

void IniDocument::Parse() {
    const std::string_view text(base_);
    const std::size_t firstBreak = text.find_first_of("\r\n");
    if (firstBreak != std::string_view::npos) {
        const LineSpan line = NextLine(text, firstBreak);
        newEnding_ = line.next - line.end == 2 ? "\r\n" : text[line.end] == '\n' ? "\n" : "\r";
    }
    // Generous: pages of the reserve that no section reaches are never touched.
    sections_.reserve(text.size() / 24 + 1);
    index_.Reset(text.size() / 64);
    sections_.push_back({0, text.size(), 0, 0, 0, 0, kNone, false});
    // Headers are rare and '[' seldom appears elsewhere, so finding them is a search
    // for '[' rather than a walk over every line.
    std::size_t pos = 0;
    while ((pos = text.find('[', pos)) != std::string_view::npos) {
        std::size_t start = 0;
        if (!OpensLine(text, pos, start)) {
            ++pos;
            continue;
        }
        const LineSpan line = NextLine(text, start);
        if (text.substr(pos, line.end - pos).find(']') == std::string_view::npos) {
            pos = line.next;  // no ']': the Windows functions read the line as a key
            continue;
        }
        const std::string_view name = HeaderName(text.substr(start, line.end - start));
        sections_.back().end = start;
        AddSection(start, text.size(), static_cast<std::uint32_t>(name.data() - text.data() - start),
                   static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(line.next - start), kNone);
        pos = line.next;
    }
}

void IniDocument::AddSection(std::size_t begin, std::size_t end, std::uint32_t nameOffset,
                             std::uint32_t nameLength, std::uint32_t bodyOffset, std::uint32_t copy) {
    const auto id = static_cast<std::uint32_t>(sections_.size());
    // Filled in place: a whole Section handed over by value costs a stall per header.
    Section& s = sections_.emplace_back();
    s.begin = begin, s.end = end, s.copy = copy;
    s.nameOffset = nameOffset, s.nameLength = nameLength, s.bodyOffset = bodyOffset;
    const std::string_view name = Name(id);
    s.hash = NameHash(name);
    s.first = index_.Add(s.hash, id, [&](std::uint32_t other) { return SameName(Name(other), name); });
}

std::uint32_t IniDocument::FindSection(std::string_view name) const {
    // "" is the part before the first header, as for the Windows functions.
    if (name.empty()) return 0;
    // Readers go through one section's keys, or through the sections in file order,
    // mostly under the file's own spelling: try the last section found and the next.
    const auto spelledAs = [&](std::uint32_t s) { return SameBytes(Name(s), name); };
    if (found_ != kNone) {
        if (spelledAs(found_)) return found_;
        const std::uint32_t next = found_ + 1;
        if (next < sections_.size() && sections_[next].first && spelledAs(next)) return found_ = next;
    }
    const std::uint32_t id = index_.Find(NameHash(name), [&](std::uint32_t s) { return SameName(Name(s), name); });
    if (id != kNone) found_ = id;
    return id;
}

std::vector<std::string_view> IniDocument::SectionNames() const {
    std::vector<std::string_view> names;
    names.reserve(sections_.size() - 1);
    for (std::uint32_t s = 1; s < sections_.size(); ++s) names.push_back(Name(s));
    return names;
}

bool IniDocument::Find(std::string_view section, std::string_view key, std::string_view& value) const {
    // No key in a file holds '=', as a key ends at the first one.
    for (const char c : key) {
        if (c == '=') return false;
    }
    const std::uint32_t s = FindSection(section);
    if (s == kNone) return false;
    const std::string_view text = Text(s);
    for (std::size_t pos = sections_[s].bodyOffset; pos < text.size();) {
        const LineSpan span = NextLine(text, pos);
        pos = span.next;
        const std::string_view content = text.substr(span.begin, span.end - span.begin);
        if (!IsKeyLine(content, key)) continue;
        const Entry entry = SplitEntry(content);
        if (entry.value) value = *entry.value;
        return entry.value.has_value();
    }
    return false;
}

std::string_view IniDocument::NewEnding() const { return newEnding_; }

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::uint32_t s = FindSection(section);
    if (s == kNone) {
        AppendSection(section, key, value);
        return true;
    }
    const std::string_view text = Text(s);
    LineSpan last = NextLine(text, 0);  // the header, until a non-blank line follows
    for (std::size_t pos = last.next; pos < text.size();) {
        const LineSpan span = NextLine(text, pos);
        pos = span.next;
        const std::string_view content = text.substr(span.begin, span.end - span.begin);
        if (IsBlankLine(content)) continue;
        last = span;
        const Entry entry = SplitEntry(content);
        if (!SameName(entry.key, key)) continue;
        if (entry.value == value) return false;
        std::string edited;
        edited.append(text.substr(0, span.begin)).append(entry.key).append(1, '=').append(value);
        edited.append(text.substr(span.end));
        Replace(s, std::move(edited));
        return true;
    }
    std::string edited(text.substr(0, last.next));
    if (last.next == last.end) edited.append(NewEnding());
    edited.append(key).append(1, '=').append(value).append(NewEnding());
    edited.append(text.substr(last.next));
    Replace(s, std::move(edited));
    return true;
}

void IniDocument::Replace(std::uint32_t section, std::string text) {
    // bodyOffset stays right: a header that ended the file only gains its line break,
    // which a read then takes for an empty line.
    Section& s = sections_[section];
    if (s.copy == kNone) {
        s.copy = static_cast<std::uint32_t>(copies_.size());
        copies_.push_back(std::move(text));
    } else {
        copies_[s.copy] = std::move(text);
    }
}

void IniDocument::AppendSection(std::string_view name, std::string_view key, std::string_view value) {
    const auto last = static_cast<std::uint32_t>(sections_.size() - 1);
    const std::string_view lastText = Text(last);
    if (!lastText.empty() && !EndsInLineBreak(lastText)) {
        Replace(last, std::string(lastText).append(NewEnding()));
    }
    std::string text;
    text.append(1, '[').append(name).append(1, ']').append(NewEnding());
    text.append(key).append(1, '=').append(value).append(NewEnding());
    const auto copy = static_cast<std::uint32_t>(copies_.size());
    copies_.push_back(std::move(text));
    AddSection(base_.size(), base_.size(), 1, static_cast<std::uint32_t>(name.size()),
               static_cast<std::uint32_t>(name.size() + 2 + NewEnding().size()), copy);
}

std::string IniDocument::Serialise() const {
    std::size_t total = 0;
    for (std::uint32_t s = 0; s < sections_.size(); ++s) total += Text(s).size();
    std::string bytes;
    bytes.reserve(total);
    for (std::uint32_t s = 0; s < sections_.size(); ++s) bytes.append(Text(s));
    return bytes;
}

void IniDocument::Rebase(std::string bytes) {
    std::size_t offset = 0;
    for (std::uint32_t s = 0; s < sections_.size(); ++s) {
        const std::size_t length = Text(s).size();
        sections_[s].begin = offset;
        sections_[s].end = offset + length;
        offset += length;
    }
    for (Section& s : sections_) s.copy = kNone;
    base_ = std::move(bytes);
    copies_.clear();
}
