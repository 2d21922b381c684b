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

// Whether the line whose first non-blank byte is at `pos` is a key line of `key`:
// its text before the first '=' (or the whole line), trimmed, is `key` but for
// case. Matched in place, as most lines of a section are passed over. Bytes that
// match a key without CR or LF hold no line break, so the line's end need not be
// known first; a key with one is the caller's to refuse.
bool IsKeyAt(std::string_view text, std::size_t pos, std::string_view key) {
    if (text.size() - pos < key.size() || !SameName(text.substr(pos, key.size()), key)) return false;
    std::size_t i = pos + key.size();
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i == text.size() || text[i] == '=' || text[i] == '\n' || text[i] == '\r';
}

// Exactly equal; names differ most at their ends, so that is looked at first.
// Eight bytes a step, and what is left over as two overlapping pieces, not byte by
// byte: a loop of a varying few steps costs a mispredicted branch at its end.
inline bool SameBytes(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n == 0) return true;
    if (a.back() != b.back()) return false;
    const auto differ = [&](std::size_t at, auto word) {
        auto x = word, y = word;
        std::memcpy(&x, a.data() + at, sizeof word);
        std::memcpy(&y, b.data() + at, sizeof word);
        return x != y;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            if (differ(i, std::uint64_t{})) return false;
        }
        return !differ(n - 8, std::uint64_t{});
    }
    if (n >= 4) return !differ(0, std::uint32_t{}) && !differ(n - 4, std::uint32_t{});
    if (n >= 2) return !differ(0, std::uint16_t{}) && !differ(n - 2, std::uint16_t{});
    return true;  // the one byte is the last
}

// The first key line of `key` in `text` from `body` on (where a line starts).
// Such a line starts, blanks aside, with a byte that folds as the key's first (or
// with the '=' of an empty key), so only those bytes are looked at, not every line.
// A key with '=', CR or LF is in no line (a key ends at its first '='), yet can
// seem to match one here: such a key finds nothing.
bool FirstKeyLine(std::string_view text, std::size_t body, std::string_view key, LineSpan& found) {
    const unsigned char first = key.empty() ? '=' : static_cast<unsigned char>(key.front());
    const auto other = static_cast<char>(cp1251::CasePartner(first));
    std::size_t lineStart = 0;
    const std::size_t pos = FindOpener(text, body, body, static_cast<char>(first), other, [&](std::size_t at) {
        lineStart = at;
        while (lineStart > body && IsBlank(text[lineStart - 1])) --lineStart;
        if (lineStart > body && text[lineStart - 1] != '\n' && text[lineStart - 1] != '\r') return false;
        return IsKeyAt(text, at, key);
    });
    if (pos == text.size()) return false;
    for (const char c : key) {
        if (c == '=' || c == '\r' || c == '\n') return false;
    }
    found = NextLine(text, lineStart);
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
    sections_.push_back({0, text.size(), 0, 0, 0, 0, kNone, false});
    // Headers are rare and '[' seldom appears elsewhere, so finding them is a search
    // for '[' rather than a walk over every line.
    std::size_t pos = 0;
    while ((pos = EitherByteAt(text, pos, '[', '[')) < text.size()) {
        std::size_t start = 0;
        if (!OpensLine(text, pos, start)) {
            ++pos;
            continue;
        }
        const LineSpan line = NextLine(text, pos + 1);
        // HeaderName's rule, worked out on the line in place.
        std::size_t nameEnd = line.end;
        while (nameEnd > pos + 1 && text[nameEnd - 1] != ']') --nameEnd;
        if (nameEnd == pos + 1) {  // no ']': the Windows functions read the line as a key
            pos = line.next;
            continue;
        }
        --nameEnd;
        std::size_t nameBegin = pos + 1;
        while (nameBegin < nameEnd && IsBlank(text[nameBegin])) ++nameBegin;
        while (nameEnd > nameBegin && IsBlank(text[nameEnd - 1])) --nameEnd;
        sections_.back().end = start;
        PushSection(start, text.size(), static_cast<std::uint32_t>(nameBegin - start),
                    static_cast<std::uint32_t>(nameEnd - nameBegin), static_cast<std::uint32_t>(line.next - start),
                    kNone);
        pos = line.next;
    }
    IndexSections();
}

void IniDocument::PushSection(std::size_t begin, std::size_t end, std::uint32_t nameOffset,
                              std::uint32_t nameLength, std::uint32_t bodyOffset, std::uint32_t copy) {
    const auto id = static_cast<std::uint32_t>(sections_.size());
    // Filled in place: a whole Section handed over by value costs a stall per header.
    Section& s = sections_.emplace_back();
    s.begin = begin, s.end = end, s.copy = copy;
    s.nameOffset = nameOffset, s.nameLength = nameLength, s.bodyOffset = bodyOffset;
    s.hash = NameHash(Name(id));
    s.first = false;
}

void IniDocument::Index(std::uint32_t id) {
    const std::string_view name = Name(id);
    sections_[id].first =
        index_.Add(sections_[id].hash, id, [&](std::uint32_t other) { return SameName(Name(other), name); });
}

void IniDocument::IndexSections() {
    // Apart from the parse, in a loop short enough that the slots it looks at (all
    // over a table too big for the nearest cache) are fetched some sections ahead.
    constexpr std::uint32_t kAhead = 8;
    const auto count = static_cast<std::uint32_t>(sections_.size());
    index_.Reset(count);
    for (std::uint32_t id = 1; id < count; ++id) {
        if (id + kAhead < count) index_.Prefetch(sections_[id + kAhead].hash);
        Index(id);
    }
}

// Inline, apart from the look-up in the index: it runs for every read of a load.
inline std::uint32_t IniDocument::FindSection(std::string_view name) const {
    // "" is the part before the first header, as for the Windows functions.
    if (name.empty()) return 0;
    // Readers go through one section's keys, or through the sections in file order,
    // mostly under the file's own spelling: try the last section found and the next.
    const auto spelledAs = [&](std::uint32_t s) { return SameBytes(Name(s), name); };
    if (found_ != kNone) {
        if (spelledAs(found_)) return found_;
        const std::uint32_t next = found_ + 1;
        if (next < sections_.size() && sections_[next].first && spelledAs(next)) {
            // A walk asks for the section after this one next: its name is fetched now,
            // while this read goes on, rather than waited for then.
            if (next + 1 < sections_.size()) Prefetch(Name(next + 1).data());
            return found_ = next;
        }
    }
    return LookUpSection(name);
}

std::uint32_t IniDocument::LookUpSection(std::string_view name) const {
    const std::uint32_t id = index_.Find(NameHash(name), [&](std::uint32_t s) { return SameName(Name(s), name); });
    if (id != kNone) found_ = id;
    return id;
}

inline bool IniDocument::KeyLine(std::uint32_t section, std::string_view key, LineSpan& line) const {
    if (columnReady_ && SameBytes(key, columnKey_)) {
        const std::uint32_t start = column_[section];
        if (start == kNone) return false;
        line = NextLine(Text(section), start);
        return true;
    }
    if (section == keysSection_) return TabledKeyLine(section, key, line);
    if (section == lastKeySection_ && section != untabled_) {
        if (TabulateKeys(section)) return TabledKeyLine(section, key, line);
        untabled_ = section;
    }
    lastKeySection_ = section;
    return SearchKeyLine(section, key, line);
}

bool IniDocument::TabulateKeys(std::uint32_t section) const {
    // Each line's key as SplitEntry reads it; a line that repeats an earlier key is
    // hidden by it.
    const std::string_view text = Text(section);
    keys_.clear();
    keysSection_ = kNone;
    for (std::size_t pos = sections_[section].bodyOffset; pos < text.size();) {
        const LineSpan line = NextLine(text, pos);
        pos = line.next;
        std::size_t begin = line.begin;
        while (begin < line.end && IsBlank(text[begin])) ++begin;
        if (begin == line.end) continue;  // a blank line is nothing
        std::size_t end = EitherByteAt(std::string_view(text.data(), line.end), begin, '=', '=');
        while (end > begin && IsBlank(text[end - 1])) --end;
        const std::string_view key(text.data() + begin, end - begin);
        if (TabledKey(text, key) != nullptr) continue;
        if (keys_.size() == kMaxTabledKeys) return false;
        keys_.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin),
                         static_cast<std::uint32_t>(line.begin), static_cast<std::uint32_t>(line.end),
                         static_cast<std::uint32_t>(line.next)});
    }
    keysSection_ = section;
    return true;
}

const IniDocument::KeyEntry* IniDocument::TabledKey(std::string_view text, std::string_view key) const {
    for (const KeyEntry& k : keys_) {
        if (k.keyLength == key.size() && SameName(std::string_view(text.data() + k.keyBegin, k.keyLength), key)) {
            return &k;
        }
    }
    return nullptr;
}

bool IniDocument::TabledKeyLine(std::uint32_t section, std::string_view key, LineSpan& line) const {
    // A key with '=', CR or LF is no line's key, and so is found in none here.
    const KeyEntry* k = TabledKey(Text(section), key);
    if (k == nullptr) return false;
    line = {k->lineBegin, k->lineEnd, k->lineNext};
    return true;
}

bool IniDocument::SearchKeyLine(std::uint32_t section, std::string_view key, LineSpan& line) const {
    if (NoteWalk(section, key)) return KeyLine(section, key, line);
    return FirstKeyLine(Text(section), sections_[section].bodyOffset, key, line);
}

bool IniDocument::Find(std::string_view section, std::string_view key, std::string_view& value) const {
    const std::uint32_t s = FindSection(section);
    if (s == kNone) return false;
    const std::string_view text = Text(s);
    LineSpan line;
    if (!KeyLine(s, key, line)) return false;
    const Entry entry = SplitEntry(text.substr(line.begin, line.end - line.begin));
    if (entry.value) value = *entry.value;
    return entry.value.has_value();
}

bool IniDocument::NoteWalk(std::uint32_t section, std::string_view key) const {
    // Long enough that a few reads in a row never pay for a pass over a big file.
    constexpr std::uint32_t kWalkLength = 16;
    if (walkSection_ != kNone && section == walkSection_ + 1 && SameBytes(key, walkKey_)) {
        ++walkLength_;
    } else {
        walkKey_.assign(key);
        walkLength_ = 0;
    }
    walkSection_ = section;
    if (walkLength_ != kWalkLength || !copies_.empty()) return false;
    for (const char c : key) {
        if (c == '=' || c == '\r' || c == '\n') return false;  // in no line; FirstKeyLine says so
    }
    BuildColumn(key);
    return true;
}

void IniDocument::BuildColumn(std::string_view key) const {
    // The sections lie back to back in base_, so one search over it meets every
    // line that could be a key line of `key`, section after section, in order.
    // Section 0, the lines above the first header, is read too, as section "".
    const std::string_view text(base_);
    const auto count = static_cast<std::uint32_t>(sections_.size());
    column_.assign(count, kNone);
    const unsigned char first = key.empty() ? '=' : static_cast<unsigned char>(key.front());
    const auto other = static_cast<char>(cp1251::CasePartner(first));
    std::uint32_t s = 0;
    FindOpener(text, 0, 0, static_cast<char>(first), other, [&](std::size_t at) {
        std::size_t lineStart = at;
        while (lineStart > 0 && IsBlank(text[lineStart - 1])) --lineStart;
        if (lineStart > 0 && text[lineStart - 1] != '\n' && text[lineStart - 1] != '\r') return false;
        while (s + 1 < count && sections_[s + 1].begin <= at) ++s;
        const std::size_t begin = sections_[s].begin;
        if (column_[s] == kNone && lineStart >= begin + sections_[s].bodyOffset && IsKeyAt(text, at, key)) {
            column_[s] = static_cast<std::uint32_t>(lineStart - begin);
        }
        return false;
    });
    columnKey_.assign(key);
    columnReady_ = true;
}

void IniDocument::DropMemos() {
    columnReady_ = false;
    walkSection_ = kNone;
    column_.clear();
    keysSection_ = kNone;
    lastKeySection_ = kNone;
    untabled_ = kNone;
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
    DropMemos();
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
    DropMemos();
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
    PushSection(base_.size(), base_.size(), 1, static_cast<std::uint32_t>(name.size()),
                static_cast<std::uint32_t>(name.size() + 2 + NewEnding().size()), copy);
    Index(static_cast<std::uint32_t>(sections_.size() - 1));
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
    DropMemos();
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
