#include "ini/IniDocument.h"

#include <algorithm>
#include <cstring>

#include "ini/IniSyntax.h"

using namespace ini_syntax;

namespace {

// A line of a text: where it starts, its length, and what ends it (LF, CRLF, a lone
// CR, or nothing at the end).
struct Line {
    std::size_t at;
    std::size_t length;
    std::size_t ending;
    std::size_t Next() const { return at + length + ending; }
};

// A plain walk to the line's end: a section's lines are short.
Line LineAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::size_t ending = 0;
    if (end < text.size()) ending = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    return {at, end - at, ending};
}

// Where the next `c` at or after `from` is, or the text's end.
std::size_t NextOf(std::string_view text, char c, std::size_t from) {
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
}

// Where the line holding `at` starts when only blanks come before `at` on it.
// Inline: the look-ups call it for every byte they find, mostly inside a line.
inline std::optional<std::size_t> StartWhenFirst(std::string_view text, std::size_t at) {
    while (at > 0 && IsBlank(text[at - 1])) --at;
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') return at;
    return std::nullopt;
}

// How the text's first line with an ending ends; none when no line has one.
std::optional<std::string_view> FirstEnding(std::string_view text) {
    // A CR is looked for only before the first LF, not through a whole file of LF lines.
    const std::size_t lf = NextOf(text, '\n', 0);
    const std::size_t end = NextOf(text.substr(0, lf), '\r', 0);
    if (end == text.size()) return std::nullopt;
    return text.substr(end, LineAt(text, end).ending);
}

// A line LineAt found lies in its text: a view of it needs no bounds check.
std::string_view TextOf(std::string_view text, const Line& line) { return {text.data() + line.at, line.length}; }

bool IsBlankLine(std::string_view line) { return Trim(line).empty(); }

bool IsHeader(std::string_view line) {
    const std::string_view text = Trim(line);
    return text.starts_with('[') && text.find(']') != std::string_view::npos;
}

// Whether the line whose first non-blank byte is at `at` has `key` (trimmed, without
// '=') for its key, as SplitEntry reads it: the key, blanks, then '=' or the line's
// end. Looked at in place, before the line's end is known: most lines passed over
// differ from the key in their first bytes.
bool OpensLineOf(std::string_view key, std::string_view text, std::size_t at) {
    if (text.size() - at < key.size() || !SameName({text.data() + at, key.size()}, key)) return false;
    at += key.size();
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at == text.size() || text[at] == '=' || text[at] == '\r' || text[at] == '\n';
}

// The first line of the key in the text (lines of one or more sections): a line
// whose key it is, not a header. Such a line starts, after blanks, with the key's
// first byte in either case ('=' for the empty key): only those bytes are looked
// at, each kind found afresh only once passed. A key holding a line break (no line
// holds one) can match only up to it, on a line without '=' (no key holds one):
// a line without a value, which reads as none.
std::optional<Line> KeyLine(std::string_view text, std::string_view key) {
    const char first = key.empty() ? '=' : key.front();
    const char partner = static_cast<char>(cp1251::CasePartner(static_cast<unsigned char>(first)));
    std::size_t nextFirst = NextOf(text, first, 0);
    std::size_t nextPartner = partner == first ? text.size() : NextOf(text, partner, 0);
    for (;;) {
        const std::size_t at = std::min(nextFirst, nextPartner);
        if (at == text.size()) return std::nullopt;
        if (const std::optional<std::size_t> lineStart = StartWhenFirst(text, at);
            lineStart && OpensLineOf(key, text, at)) {
            const Line line = LineAt(text, *lineStart);
            if (!IsHeader(TextOf(text, line))) return line;
        }
        if (at == nextFirst) {
            nextFirst = NextOf(text, first, at + 1);
        } else {
            nextPartner = NextOf(text, partner, at + 1);
        }
    }
}

// djb2 of the folded bytes, so that names that differ only in case hash alike: a
// shift and two adds a byte, where FNV-1a's multiply made the parse of a 100 MB
// file about 8 % slower and every look-up wait on it.
std::size_t FoldedHash(std::string_view name) {
    std::size_t hash = 5381;
    for (const char c : name) hash = hash * 33 + cp1251::FoldByte(static_cast<unsigned char>(c));
    return hash;
}

}  // namespace

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {
    const std::string_view all = bytes_;
    if (const std::optional<std::string_view> ending = FirstEnding(all)) newEnding_ = *ending;
    sections_.push_back({0, 0, 0});
    // Each section's hash is taken while its header is at hand and kept where its
    // link in the index goes: going back to every header once all are found missed
    // the cache on a big file (a 100 MB parse took about 20 ms longer).
    earlier_.push_back(static_cast<std::uint32_t>(FoldedHash({})));
    // A header is a line whose first non-blank character is '[': found by the '['
    // alone, the other lines are never walked.
    for (std::size_t at = NextOf(all, '[', 0); at < all.size();) {
        const std::optional<std::size_t> start = StartWhenFirst(all, at);
        if (!start) {
            at = NextOf(all, '[', at + 1);
            continue;
        }
        const Line line = LineAt(all, *start);
        const std::string_view text = TextOf(all, line);
        if (const std::optional<std::string_view> name = HeaderName(text, at - *start)) {
            AddSection(*start, text, *name);
            earlier_.push_back(static_cast<std::uint32_t>(FoldedHash(*name)));
        }
        at = NextOf(all, '[', line.Next());
    }
    // Indexed once all are found, in buckets for as many as there are.
    Chain();
}

void IniDocument::Chain() {
    std::size_t buckets = 1;
    while (buckets * kPerBucket < sections_.size()) buckets *= 2;
    heads_.assign(buckets, kNone);
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        std::uint32_t& head = heads_[earlier_[s] & (buckets - 1)];
        earlier_[s] = head;
        head = static_cast<std::uint32_t>(s);
    }
}

std::size_t IniDocument::BucketOf(std::string_view name) const { return FoldedHash(name) & (heads_.size() - 1); }

void IniDocument::Index(std::size_t section) {
    std::uint32_t& head = heads_[BucketOf(NameOf(section))];
    earlier_.push_back(head);
    head = static_cast<std::uint32_t>(section);
}

void IniDocument::Reindex() {
    earlier_.clear();
    earlier_.reserve(sections_.size());
    for (std::size_t s = 0; s < sections_.size(); ++s)
        earlier_.push_back(static_cast<std::uint32_t>(FoldedHash(NameOf(s))));
    Chain();
}

void IniDocument::AddSection(std::size_t begin, std::string_view header, std::string_view name) {
    sections_.push_back(
        {begin, static_cast<std::uint32_t>(name.data() - header.data()), static_cast<std::uint32_t>(name.size())});
}

std::string_view IniDocument::UneditedRun(std::size_t first, std::size_t end) const {
    // Sections lie in the bytes, those the writes add at their end: a view of them needs
    // no bounds check, on every look-up.
    const std::size_t begin = sections_[first].begin;
    return {bytes_.data() + begin, (end < sections_.size() ? sections_[end].begin : bytes_.size()) - begin};
}

std::string_view IniDocument::Text(std::size_t section) const {
    if (!edits_.empty()) {
        if (const auto edit = edits_.find(section); edit != edits_.end()) return edit->second;
    }
    return UneditedText(section);
}

std::string_view IniDocument::SectionName(std::size_t n) const {
    const Section& section = sections_[n + 1];
    // A header read from the file lies in its bytes however its section was edited.
    const char* const header = section.begin < bytes_.size() ? bytes_.data() + section.begin : Text(n + 1).data();
    return {header + section.nameAt, section.nameLength};
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view name) const {
    std::optional<std::size_t> first;
    // Most look-ups spell the name as the file does.
    for (std::uint32_t s = heads_[BucketOf(name)]; s != kNone; s = earlier_[s]) {
        const std::string_view candidate = NameOf(s);
        if (candidate == name || SameName(candidate, name)) first = s;
    }
    return first;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section, std::string_view key) const {
    // No line's key holds '='.
    if (key.find('=') != std::string_view::npos) return std::nullopt;
    const std::optional<std::size_t> s = FindSection(section);
    if (!s) return std::nullopt;
    const std::string_view text = Text(*s);
    const std::optional<Line> line = KeyLine(text, key);
    if (!line) return std::nullopt;
    return SplitEntry(TextOf(text, *line)).value;
}

std::vector<IniDocument::NamedValue> IniDocument::FindInEverySection(std::string_view key) const {
    std::vector<NamedValue> found;
    if (key.find('=') != std::string_view::npos) return found;
    for (std::size_t s = 1; s < sections_.size();) {
        // A run of sections without edits is looked through as one text.
        std::size_t end = s + 1;
        if (!edits_.contains(s)) {
            const auto nextEdited = edits_.upper_bound(s);
            end = nextEdited == edits_.end() ? sections_.size() : nextEdited->first;
        }
        const std::string_view text = end == s + 1 ? Text(s) : UneditedRun(s, end);
        const std::optional<Line> line = KeyLine(text, key);
        if (!line) {
            s = end;
            continue;
        }
        // The section of the run that holds the line.
        const std::size_t at = sections_[s].begin + line->at;
        const auto holder = std::upper_bound(
            sections_.begin() + static_cast<std::ptrdiff_t>(s), sections_.begin() + static_cast<std::ptrdiff_t>(end),
            at, [](std::size_t offset, const Section& next) { return offset < next.begin; });
        const std::size_t t = end == s + 1 ? s : static_cast<std::size_t>(holder - sections_.begin()) - 1;
        const std::optional<std::string_view> value = SplitEntry(TextOf(text, *line)).value;
        // A "[]" section finds section 0, which ReadSections does not list either.
        if (value && FindSection(NameOf(t)) == t) found.push_back({NameOf(t), *value});
        s = t + 1;
    }
    return found;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::optional<std::size_t> s = FindSection(section);
    if (!s) {
        AppendSection(section, key, value);
        return true;
    }
    const std::string_view text = Text(*s);
    std::string edited;
    if (const std::optional<Line> line = KeyLine(text, key)) {
        const Entry entry = SplitEntry(TextOf(text, *line));
        if (entry.value == value) return false;
        edited.append(text.substr(0, line->at)).append(entry.key).append(1, '=').append(value);
        edited.append(text.substr(line->at + line->length));
    } else {
        // After the section's last non-blank line: its header, when it has no key.
        std::size_t at = 0;
        std::string_view before;
        for (std::size_t pos = 0; pos < text.size();) {
            const Line line = LineAt(text, pos);
            pos = line.Next();
            if (IsBlankLine(TextOf(text, line))) continue;
            at = pos;
            before = line.ending == 0 ? std::string_view(newEnding_) : std::string_view();
        }
        edited.append(text.substr(0, at)).append(before).append(key).append(1, '=').append(value);
        edited.append(newEnding_).append(text.substr(at));
    }
    edits_[*s] = std::move(edited);
    return true;
}

void IniDocument::AppendSection(std::string_view name, std::string_view key, std::string_view value) {
    // The last line gains a line break.
    const std::size_t last = sections_.size() - 1;
    const std::string_view lastText = Text(last);
    if (!lastText.empty() && lastText.back() != '\n' && lastText.back() != '\r') {
        edits_[last] = std::string(lastText).append(newEnding_);
    }
    std::string text;
    text.append(1, '[').append(name).append(1, ']').append(newEnding_);
    text.append(key).append(1, '=').append(value).append(newEnding_);
    const std::size_t section = sections_.size();
    sections_.push_back({bytes_.size(), 1, static_cast<std::uint32_t>(name.size())});
    edits_[section] = std::move(text);
    if (sections_.size() > kPerBucket * heads_.size()) {
        Reindex();
    } else {
        Index(section);
    }
}

bool IniDocument::Edited() const {
    for (const auto& [section, text] : edits_) {
        if (text != UneditedText(section)) return true;
    }
    return false;
}

Pieces IniDocument::Contents() const {
    Pieces pieces;
    pieces.reserve(2 * edits_.size() + 1);
    const std::string_view all = bytes_;
    std::size_t copied = 0;
    for (const auto& [section, text] : edits_) {
        const std::size_t begin = sections_[section].begin;
        if (begin > copied) pieces.push_back(all.substr(copied, begin - copied));
        if (!text.empty()) pieces.emplace_back(text);
        copied = begin + UneditedText(section).size();
    }
    if (copied < all.size()) pieces.push_back(all.substr(copied));
    return pieces;
}

// Each run of unedited bytes moves by what the edits before it added or took away:
// those that move towards the start are moved front to back, then those that move
// towards the end back to front, so that none is written over before it has moved;
// the edited text goes in last. A file read with room to spare takes edits that
// lengthen it without being copied anew.
void IniDocument::ApplyInPlace() {
    struct Run {
        std::size_t from;
        std::size_t to;
        std::size_t length;
    };
    // The run before each edited section, then the one after the last.
    std::vector<Run> runs;
    std::size_t copied = 0;
    std::size_t out = 0;
    for (const auto& [section, text] : edits_) {
        const std::size_t begin = sections_[section].begin;
        runs.push_back({copied, out, begin - copied});
        out += begin - copied + text.size();
        copied = begin + UneditedText(section).size();
    }
    runs.push_back({copied, out, bytes_.size() - copied});
    const std::size_t size = out + bytes_.size() - copied;
    if (size > bytes_.size()) bytes_.resize(size);
    char* const data = bytes_.data();
    for (const Run& run : runs) {
        if (run.to < run.from) std::memmove(data + run.to, data + run.from, run.length);
    }
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (run->to > run->from) std::memmove(data + run->to, data + run->from, run->length);
    }
    // Each edited section's text follows the run before it.
    auto run = runs.begin();
    for (const auto& [section, text] : edits_) {
        std::memcpy(data + run->to + run->length, text.data(), text.size());
        ++run;
    }
    bytes_.resize(size);
}

void IniDocument::Settle() {
    if (edits_.empty()) return;
    const std::size_t readSize = bytes_.size();
    ApplyInPlace();
    // Every section after an edited one moves by what the edits before it added,
    // its length taken from where the bytes read put it.
    std::size_t shift = 0;
    auto edit = edits_.begin();
    for (std::size_t s = edit->first; s < sections_.size(); ++s) {
        const std::size_t end = s + 1 < sections_.size() ? sections_[s + 1].begin : readSize;
        const std::size_t length = end - sections_[s].begin;
        sections_[s].begin += shift;
        if (edit != edits_.end() && edit->first == s) {
            shift = shift + edit->second.size() - length;
            ++edit;
        }
    }
    edits_.clear();
}
