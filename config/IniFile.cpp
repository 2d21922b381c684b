// The INI layer's rules beyond the syntax (which IniDocument.cpp states):
//
// 1. Files are bytes in Windows-1251, our strings UTF-8; cp1251 converts with its
//    own table, so every byte value survives a read and a write back.
// 2. A section name, key or value holding CR, LF or NUL, or text with no
//    Windows-1251 form, is refused with an IniError naming the file, section and key;
//    the file never sees any of that write. So is a key holding '=' or starting with
//    '[': written, it would read back as another key or as a new section.
// 3. Section and key names given to us are trimmed of blanks, as names in the file are.
// 4. Names and values are read whole, however long, and every section is listed.
// 5. The file is parsed again only when its size, time stamps or identity changed,
//    so a group of reads parses it once and still sees what other programs write.
//    ReadSections, which opens every group of reads, always looks at the file; a
//    ReadString or WriteString looks again once the clock has moved on (a
//    millisecond or one system tick). A stat for each of the thousands of reads of a
//    load would cost more than the reading itself, and the file's time stamps are no
//    finer than a tick anyway.
// 6. WriteString edits our parsed view and logs the write. UpdateFile always reads
//    the file afresh, replays the log on it when it changed, and replaces it atomically
//    (see ini_platform::ReplaceContents) unless not a byte changed. Another
//    program's edit made before the flush is therefore kept.
// 7. A refused flush raises IniError("Unable to write to <path>") and leaves the
//    file as it was; the log is kept for a later UpdateFile.
// 8. A flush replaces only what it read: when the file changed between its read and
//    the replacement, or when the read lacks a section seen in the file before (the
//    other program has cut the file and not yet written the rest), it pauses and
//    starts again, a few times, then refuses.
#include "config/IniFile.h"

#include <cstdint>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "config/Cp1251.h"
#include "config/IniDocument.h"
#include "config/IniSyntax.h"
#include "config/IniUtf8.h"
#include "config/platform/FileOps.h"

namespace fs = std::filesystem;

namespace {

struct PendingWrite {
    std::string section;
    std::string key;
    std::string value;
};

std::string PathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Text fit for a message: line breaks, control characters and bytes that are not
// UTF-8 are spelled out.
std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        const auto c = ini_utf8::Next(text, pos);
        if (c == U'\r') {
            out += "\\r";
        } else if (c == U'\n') {
            out += "\\n";
        } else if (c && *c >= 0x20) {
            ini_utf8::Append(out, *c);
        } else {
            out.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 15]);
            if (!c) ++pos;
        }
    }
    return out;
}

// A name converted for a read, kept for the next: a group of reads asks for one
// section many times over.
struct SpelledName {
    std::string utf8;
    std::string bytes;  // its Windows-1251 form
    bool valid = false;
};

bool Converted(std::string_view text, SpelledName& memo, std::string_view& bytes) {
    if (!memo.valid || memo.utf8 != text) {
        memo.utf8.assign(text);
        memo.valid = cp1251::EncodeTo(text, memo.bytes);
        if (!memo.valid) return false;
    }
    bytes = memo.bytes;
    return true;
}

// The name as the file would spell it, into `bytes`; false when the code page cannot
// hold it. ASCII is spelled alike, the rest goes through `memo`. (Not an optional:
// reads are so many that its trip through memory shows.)
inline bool InCodePage(std::string_view text, SpelledName& memo, std::string_view& bytes) {
    if (!ini_utf8::IsAscii(text)) return Converted(text, memo, bytes);
    bytes = text;
    return true;
}

// A file that opens with a UTF-16 byte-order mark is UTF-16 text to the Windows
// functions; a line of ours, in single bytes, written into it would corrupt it.
bool IsUtf16(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

constexpr int kFlushAttempts = 6;
constexpr std::chrono::milliseconds kFirstPause{2};

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

struct IniFile::Impl {
    fs::path file;
    // The file as we last read or wrote it is document.Base(); the document holds
    // the pending writes on top of it.
    ini_platform::FileStatus status;
    bool diskExists = false;
    bool loaded = false;
    std::int64_t lookedAt = 0;
    IniDocument document;
    std::vector<PendingWrite> pending;
    // The names last converted for a read, so that a read allocates nothing for them
    // and converts a name once for a run of reads of it.
    SpelledName sectionScratch;
    SpelledName keyScratch;
    // Why the file could not be read at the last look; empty when it was read.
    std::string readError;
    // Every section name a read has found in the file (as bytes), so that a flush can
    // tell a file cut short by its writer from the file it read.
    std::unordered_set<std::string> seenSections;

    explicit Impl(fs::path f) : file(std::move(f)) {}

    void Refresh(bool always);
    // Refresh(false), inline for the many reads that find the clock where it was.
    void RefreshIfTicked() {
        const std::int64_t now = ini_platform::MonotonicMilliseconds();
        if (!loaded || now != lookedAt) Look(now);
    }
    void Look(std::int64_t now);
    void Take(ini_platform::FileContents contents);
    [[noreturn]] void Refuse(std::string_view section, std::string_view key,
                             std::string_view reason) const;
    std::string EncodeOrRefuse(std::string_view text, std::string_view part,
                               std::string_view section, std::string_view key) const;
    PendingWrite Prepare(std::string_view section, std::string_view key,
                         std::string_view value) const;
    [[noreturn]] void Unwritable() const { throw IniError("Unable to write to " + PathText(file)); }
    [[noreturn]] void Unwritable(std::string_view reason) const {
        throw IniError("Unable to write to " + PathText(file) + ": " + std::string(reason));
    }
    bool HoldsSeenSections() const;
    void NoteSections();
    // One read, replay and replacement; false when the file changed meanwhile.
    bool TryFlush(bool lastAttempt);
};

bool IniFile::Impl::HoldsSeenSections() const {
    if (seenSections.empty()) return true;
    std::unordered_set<std::string_view> present;
    for (std::size_t n = 0; n < document.SectionCount(); ++n) present.insert(document.SectionName(n));
    for (const std::string& name : seenSections) {
        if (!present.contains(name)) return false;
    }
    return true;
}

// A read that lacks a section seen before shows a file being written, which adds to
// nothing.
void IniFile::Impl::NoteSections() {
    if (!HoldsSeenSections()) return;
    for (std::size_t n = 0; n < document.SectionCount(); ++n) seenSections.emplace(document.SectionName(n));
}

void IniFile::Impl::Refresh(bool always) {
    const std::int64_t now = ini_platform::MonotonicMilliseconds();
    if (loaded && !always && now == lookedAt) return;
    Look(now);
}

void IniFile::Impl::Look(std::int64_t now) {
    lookedAt = now;
    // The first look reads at once: ReadWhole gives the status with the bytes.
    if (loaded && ini_platform::StatusOf(file) == status) return;
    ini_platform::FileContents contents;
    try {
        contents = ini_platform::ReadWhole(file);
    } catch (const std::system_error& e) {
        // What cannot be read has no sections, as for the Windows functions; a flush
        // reads again and refuses.
        contents.status = ini_platform::StatusOf(file);
        Take(std::move(contents));
        readError = e.code().message();
        return;
    }
    Take(std::move(contents));
}

void IniFile::Impl::Take(ini_platform::FileContents contents) {
    const bool same =
        loaded && contents.status.exists == diskExists && contents.bytes == document.Base();
    status = contents.status;
    readError.clear();
    if (same) return;
    diskExists = contents.status.exists;
    document = IniDocument(std::move(contents.bytes));
    NoteSections();
    for (const PendingWrite& w : pending) document.Set(w.section, w.key, w.value);
    loaded = true;
}

void IniFile::Impl::Refuse(std::string_view section, std::string_view key,
                           std::string_view reason) const {
    throw IniError("Refused to write section \"" + Printable(section) + "\", key \"" +
                   Printable(key) + "\" to " + PathText(file) + ": " + std::string(reason));
}

std::string IniFile::Impl::EncodeOrRefuse(std::string_view text, std::string_view part,
                                          std::string_view section, std::string_view key) const {
    if (HasLineBreakOrNul(text)) {
        Refuse(section, key, "the " + std::string(part) + " contains a line break or a NUL character");
    }
    auto bytes = cp1251::Encode(text);
    if (!bytes) {
        Refuse(section, key, "the " + std::string(part) + " has characters that Windows-1251 cannot hold");
    }
    return std::move(*bytes);
}

PendingWrite IniFile::Impl::Prepare(std::string_view section, std::string_view key,
                                    std::string_view value) const {
    PendingWrite w{EncodeOrRefuse(ini_syntax::Trim(section), "section name", section, key),
                   EncodeOrRefuse(ini_syntax::Trim(key), "key", section, key),
                   EncodeOrRefuse(value, "value", section, key)};
    // "" would be the lines above the first header of the file.
    if (w.section.empty()) Refuse(section, key, "the section name is empty");
    if (w.key.find('=') != std::string::npos || (!w.key.empty() && w.key.front() == '[')) {
        Refuse(section, key, "a key cannot contain '=' or begin with '['");
    }
    return w;
}

IniFile::IniFile(fs::path file) : impl_(std::make_unique<Impl>(std::move(file))) {}
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

const fs::path& IniFile::FileName() const { return impl_->file; }

std::vector<std::string> IniFile::ReadSections() const {
    impl_->Refresh(true);
    const IniDocument& document = impl_->document;
    std::vector<std::string> names;
    names.reserve(document.SectionCount());
    for (std::size_t n = 0; n < document.SectionCount(); ++n) {
        const std::string_view name = document.SectionName(n);
        // The Windows functions list none: "" is the part before the first header.
        if (name.empty()) continue;
        // Most names are ASCII, which is the same in both: made in place.
        if (ini_utf8::IsAscii(name)) {
            names.emplace_back(name);
        } else {
            names.push_back(cp1251::Decode(name));
        }
    }
    return names;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    Impl& d = *impl_;
    std::string_view sectionBytes, keyBytes, value;
    // A name the code page cannot hold is in no file.
    if (!InCodePage(ini_syntax::Trim(section), d.sectionScratch, sectionBytes) ||
        !InCodePage(ini_syntax::Trim(key), d.keyScratch, keyBytes)) {
        return std::string(defaultValue);
    }
    d.RefreshIfTicked();
    return d.document.Find(sectionBytes, keyBytes, value) ? cp1251::Decode(value)
                                                          : std::string(defaultValue);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    PendingWrite w = impl_->Prepare(section, key, value);
    impl_->Refresh(false);
    impl_->document.Set(w.section, w.key, w.value);
    impl_->pending.push_back(std::move(w));
}

void IniFile::UpdateFile() {
    Impl& d = *impl_;
    if (d.pending.empty()) return;
    std::chrono::milliseconds pause = kFirstPause;
    for (int attempt = 1; !d.TryFlush(attempt == kFlushAttempts); ++attempt) {
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
}

bool IniFile::Impl::TryFlush(bool lastAttempt) {
    try {
        Take(ini_platform::ReadWhole(file));
    } catch (const std::system_error&) {
        Unwritable();
    }
    if (!HoldsSeenSections()) {
        if (lastAttempt) Unwritable("the file is being changed by another program");
        return false;
    }
    std::string bytes = document.Serialise();
    if (diskExists && bytes == document.Base()) {
        pending.clear();
        return true;
    }
    if (IsUtf16(document.Base())) Unwritable();
    try {
        ini_platform::ReplaceContents(file, bytes, status);
    } catch (const ini_platform::ChangedMeanwhile&) {
        if (lastAttempt) Unwritable("the file is being changed by another program");
        return false;
    } catch (const ini_platform::ForeignLink& e) {
        Unwritable(e.what());
    } catch (const std::system_error&) {
        Unwritable();
    }
    document.Rebase(std::move(bytes));
    NoteSections();
    pending.clear();
    diskExists = true;
    status = ini_platform::StatusOf(file);
    return true;
}

void IniFile::CheckReadable() const {
    Impl& d = *impl_;
    d.Refresh(true);
    if (!d.readError.empty()) {
        throw IniError("Unable to read " + PathText(d.file) + ": " + d.readError);
    }
    if (IsUtf16(d.document.Base())) {
        throw IniError("Unable to read " + PathText(d.file) +
                       ": the file is UTF-16 text, which this program does not write");
    }
}

void IniFile::CheckWritable() const {
    Impl& d = *impl_;
    d.Refresh(true);
    if (!d.readError.empty() || IsUtf16(d.document.Base())) d.Unwritable();
    try {
        ini_platform::CheckReplaceable(d.file);
    } catch (const ini_platform::ForeignLink& e) {
        d.Unwritable(e.what());
    } catch (const std::system_error&) {
        d.Unwritable();
    }
}

std::string IniFile::ForeignLinkRefusal() const {
    try {
        ini_platform::ResolveLinksForWriting(impl_->file);
    } catch (const ini_platform::ForeignLink& e) {
        return "Unable to write to " + PathText(impl_->file) + ": " + e.what();
    } catch (const std::system_error&) {
    }
    return {};
}
