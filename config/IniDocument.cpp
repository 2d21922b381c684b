#include "config/IniDocument.h"

#include <algorithm>
#include <cstring>

#include "config/IniSyntax.h"

using namespace ini_syntax;

namespace {

// FNV-1a of the folded bytes, so that names that differ only in case hash alike.
std::size_t FoldedHash(std::string_view name) {
    std::size_t hash = 14695981039346656037ull;
    for (const char c : name) hash = (hash ^ cp1251::FoldByte(static_cast<unsigned char>(c))) * 1099511628211ull;
    return hash;
}

}  // namespace

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {
    // Room for the lines of a usual file at once, rather than copying a large vector
    // as it grows; pages of the reserve that no line reaches are never touched.
    lines_.reserve(bytes_.size() / 8 + 1);
    SplitLines(0, bytes_.size(), lines_);
    for (const Line& line : lines_) {
        if (line.ending == 0) continue;
        newEnding_ = bytes_.substr(line.offset + line.length, line.ending);
        break;
    }
    std::size_t headers = 0;
    for (const Line& line : lines_) headers += line.kind == Kind::Header ? 1 : 0;
    sections_.reserve(sections_.size() + headers);
    names_.reserve(names_.size() + headers);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Header) AddSection(i);
    }
    Reindex();
}

std::size_t IniDocument::BucketOf(std::string_view name) const { return FoldedHash(name) & (heads_.size() - 1); }

void IniDocument::Index(std::size_t section) {
    std::size_t& head = heads_[BucketOf(NameOf(section))];
    earlier_.push_back(head);
    head = section;
}

void IniDocument::Reindex() {
    std::size_t buckets = 1;
    while (buckets < 2 * sections_.size()) buckets *= 2;
    heads_.assign(buckets, kNone);
    earlier_.clear();
    earlier_.reserve(buckets);
    for (std::size_t s = 0; s < sections_.size(); ++s) Index(s);
}

IniDocument::Kind IniDocument::KindOf(std::string_view line) {
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size()) return Kind::Blank;
    if (line[first] == '[' && line.find(']', first + 1) != std::string_view::npos) return Kind::Header;
    return Kind::Entry;
}

namespace {

// Where the next `c` at or after `from` is, or `end`.
std::size_t NextOf(const std::string& bytes, char c, std::size_t from, std::size_t end) {
    const void* found = std::memchr(bytes.data() + from, c, end - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : end;
}

}  // namespace

void IniDocument::SplitLines(std::size_t begin, std::size_t end, std::vector<Line>& lines) const {
    // The next CR and the next LF, each searched for afresh only once passed: a
    // search per line for both would go to the end of a file that has only one kind.
    std::size_t cr = NextOf(bytes_, '\r', begin, end);
    std::size_t lf = NextOf(bytes_, '\n', begin, end);
    for (std::size_t pos = begin; pos < end;) {
        if (cr < pos) cr = NextOf(bytes_, '\r', pos, end);
        if (lf < pos) lf = NextOf(bytes_, '\n', pos, end);
        const std::size_t stop = std::min(cr, lf);
        const std::uint8_t ending = stop == end ? 0 : stop == cr && cr + 1 < end && bytes_[cr + 1] == '\n' ? 2 : 1;
        lines.push_back({pos, stop - pos, ending, KindOf({bytes_.data() + pos, stop - pos})});
        pos = stop + ending;
    }
}

void IniDocument::AddSection(std::size_t header) {
    const std::string_view name = HeaderName(Text(header));
    sections_.push_back(header);
    names_.push_back({static_cast<std::size_t>(name.data() - Text(header).data()), name.size()});
}

std::string_view IniDocument::SectionName(std::size_t n) const {
    const Span& name = names_[n + 1];
    return {bytes_.data() + lines_[sections_[n + 1]].offset + name.at, name.length};
}

std::size_t IniDocument::SectionEnd(std::size_t section) const {
    return section + 1 < sections_.size() ? sections_[section + 1] : lines_.size();
}

std::size_t IniDocument::Offset(std::size_t line) const {
    return line < lines_.size() ? lines_[line].offset : bytes_.size();
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view name) const {
    std::optional<std::size_t> first;
    for (std::size_t s = heads_[BucketOf(name)]; s != kNone; s = earlier_[s]) {
        const std::string_view candidate = NameOf(s);
        // Most look-ups spell the name as the file does.
        if (candidate == name || SameName(candidate, name)) first = s;
    }
    return first;
}

namespace {

// Whether the line's key, as SplitEntry reads it, is `key` (trimmed, without '='):
// matched in place, since most lines of a section are passed over.
bool IsLineOf(std::string_view key, std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (line.size() - at < key.size() || !SameName(line.substr(at, key.size()), key)) return false;
    at += key.size();
    while (at < line.size() && IsBlank(line[at])) ++at;
    return at == line.size() || line[at] == '=';
}

}  // namespace

std::optional<std::size_t> IniDocument::FindKey(std::size_t section, std::string_view key) const {
    const std::size_t end = SectionEnd(section);
    for (std::size_t i = sections_[section]; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry && IsLineOf(key, Text(i))) return i;
    }
    return std::nullopt;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section, std::string_view key) const {
    // No line's key holds '='.
    if (key.find('=') != std::string_view::npos) return std::nullopt;
    const std::optional<std::size_t> s = FindSection(section);
    if (!s) return std::nullopt;
    const std::optional<std::size_t> line = FindKey(*s, key);
    if (!line) return std::nullopt;
    return SplitEntry(Text(*line)).value;
}

std::vector<IniDocument::NamedValue> IniDocument::FindInEverySection(std::string_view key) const {
    std::vector<NamedValue> found;
    if (key.find('=') != std::string_view::npos) return found;
    for (std::size_t s = 1; s < sections_.size(); ++s) {
        const std::optional<std::size_t> line = FindKey(s, key);
        if (!line) continue;
        const std::optional<std::string_view> value = SplitEntry(Text(*line)).value;
        // Asked only of the few sections that hold the key. A "[]" section finds
        // section 0, which ReadSections does not list either.
        if (value && FindSection(NameOf(s)) == s) found.push_back({NameOf(s), *value});
    }
    return found;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::optional<std::size_t> s = FindSection(section);
    if (!s) {
        AppendSection(section, key, value);
        return true;
    }
    if (const std::optional<std::size_t> line = FindKey(*s, key)) {
        const Entry entry = SplitEntry(Text(*line));
        if (entry.value == value) return false;
        std::string text(entry.key);
        text.append(1, '=').append(value);
        Splice(*s, lines_[*line].offset, lines_[*line].length, text);
        return true;
    }
    // After the section's last non-blank line: its header, when it has no key.
    std::size_t at = Offset(sections_[*s]);
    std::string text;
    for (std::size_t i = sections_[*s]; i < SectionEnd(*s); ++i) {
        if (lines_[i].kind == Kind::Blank) continue;
        at = lines_[i].offset + lines_[i].length + lines_[i].ending;
        text = lines_[i].ending == 0 ? newEnding_ : "";
    }
    text.append(key).append(1, '=').append(value).append(newEnding_);
    Splice(*s, at, 0, text);
    return true;
}

void IniDocument::Splice(std::size_t section, std::size_t at, std::size_t removed, std::string_view text) {
    const std::size_t first = sections_[section];
    const std::size_t end = SectionEnd(section);
    const std::size_t begin = Offset(first);
    const std::size_t byteEnd = Offset(end) + text.size() - removed;
    bytes_.replace(at, removed, text);
    // Read again as a whole: a line added with a lone CR before a line that starts
    // with LF makes one CRLF line of the two.
    std::vector<Line> lines;
    SplitLines(begin, byteEnd, lines);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.begin() + static_cast<std::ptrdiff_t>(end));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), lines.begin(), lines.end());
    for (std::size_t i = first + lines.size(); i < lines_.size(); ++i) {
        lines_[i].offset = lines_[i].offset + text.size() - removed;
    }
    for (std::size_t k = section + 1; k < sections_.size(); ++k) sections_[k] = sections_[k] + lines.size() - (end - first);
}

void IniDocument::AppendSection(std::string_view name, std::string_view key, std::string_view value) {
    std::size_t begin = bytes_.size();
    if (!lines_.empty() && lines_.back().ending == 0) {
        // The last line gains a line break: it is read again with the new ones.
        begin = lines_.back().offset;
        lines_.pop_back();
        bytes_.append(newEnding_);
    }
    bytes_.append(1, '[').append(name).append(1, ']').append(newEnding_);
    bytes_.append(key).append(1, '=').append(value).append(newEnding_);
    SplitLines(begin, bytes_.size(), lines_);
    AddSection(lines_.size() - 2);
    if (sections_.size() > heads_.size()) {
        Reindex();
    } else {
        Index(sections_.size() - 1);
    }
}
