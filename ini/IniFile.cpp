#include "ini/IniFile.h"

#include <chrono>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "ini/Cp1251.h"
#include "ini/IniDocument.h"
#include "ini/IniSyntax.h"
#include "ini/SectionsGone.h"
#include "ini/Utf8.h"
#include "ini/Utf8Path.h"
#include "ini/platform/FileOps.h"

namespace fs = std::filesystem;

namespace {

struct PendingWrite {
    std::string section;
    std::string key;
    std::string value;
};

// A file that opens with a byte-order mark was not written in the server's code
// page. A UTF-16 one is Unicode text to the Windows functions, and a line of ours in
// single bytes would corrupt it. A UTF-8 mark Windows takes as bytes of the first
// line, which hides the first section (from us and from the server; Wine reads the
// file as UTF-8 instead), and our lines in the code page would mix two encodings.
// Neither is read as if it were the server's: what it is, or "" when it is
// single-byte text.
std::string_view UnicodeText(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return "UTF-16 text";
    if (bytes.starts_with("\xEF\xBB\xBF")) return "UTF-8 text with a byte-order mark";
    return {};
}

bool IsUnicode(std::string_view bytes) { return !UnicodeText(bytes).empty(); }

constexpr std::string_view kTooLarge =
    "the file is larger than 256 MB, more than any configuration file this program reads";

// Why the file is not read, found before reading it: empty when it may be.
std::string SizeRefusal(const fs::path& file) {
    if (ini_platform::StatusOf(file).size <= IniFile::kMaxFileSize) return {};
    return std::string(kTooLarge);
}

// The file, read no further than one byte past the limit: one that grew past it
// since its size was looked at is refused as well.
ini_platform::FileContents ReadWithinLimit(const fs::path& file) {
    ini_platform::FileContents contents = ini_platform::ReadWhole(file, IniFile::kMaxFileSize);
    if (contents.bytes.size() > IniFile::kMaxFileSize) {
        throw std::system_error(std::make_error_code(std::errc::file_too_large), std::string(kTooLarge));
    }
    return contents;
}

constexpr std::string_view kBeingChanged = "the file is being changed by another program";
// A file that has lacked a section seen before for this long, unchanged, is not a
// writer's half file: writers that cut a file write the rest within milliseconds,
// and the retries below look for longer than this. A writer held up on a busy
// machine may pause as long, so such a file is looked at once more, this much
// later, before its sections are taken for removed.
constexpr std::chrono::milliseconds kSettledAfter{50};
constexpr std::chrono::milliseconds kSecondLook{250};

using ini_platform::RetryWithPauses;

// A writer that has cut the file may be in the middle of its last line.
bool EndsInALineBreak(std::string_view bytes) {
    return !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
}

}  // namespace

struct IniFile::Impl {
    fs::path file;
    bool loaded = false;
    // The file as last read or written: its status, whether it existed.
    ini_platform::FileStatus status;
    bool diskExists = false;
    // The file as this object last put it in place: no other program is then in the
    // middle of writing it.
    ini_platform::FileStatus ownWrite;
    bool Ours() const { return ownWrite.exists && status == ownWrite; }
    // The file as read, with the pending writes beside its bytes.
    IniDocument document;
    std::vector<PendingWrite> pending;
    const std::string& Disk() const { return document.Unedited(); }
    // Why the file could not be read at the last look; empty when it was read.
    std::string readError;
    // Every section name a read has found in the file (or the object was given), so
    // that a flush can tell a file cut short by its writer from the file it read. A
    // read that holds every name seen before (without case, as reads find them)
    // holds all that later reads must find, so its names replace the old.
    SeenSections seen;
    // When a read last found the file changed, in its bytes or its status: a file
    // that lacks seen sections and has not changed for a while had them removed on
    // purpose.
    std::chrono::steady_clock::time_point lastChange;

    Impl(fs::path f, SeenSections s) : file(std::move(f)), seen(std::move(s)) {}

    void Load() {
        if (!loaded) Read();
    }
    // Reads the file unless it is as last read.
    void Read();
    void Take(ini_platform::FileContents contents);
    [[noreturn]] void Refuse(std::string_view section, std::string_view key, std::string_view reason) const;
    std::string EncodeOrRefuse(std::string_view text, std::string_view part, std::string_view section,
                               std::string_view key) const;
    PendingWrite Prepare(std::string_view section, std::string_view key, std::string_view value) const;
    [[noreturn]] void Unwritable() const { throw IniError("Unable to write to " + PathToUtf8(file)); }
    [[noreturn]] void Unwritable(std::string_view reason) const {
        throw IniError("Unable to write to " + PathToUtf8(file) + ": " + std::string(reason));
    }
    void Written() { pending.clear(); }
    bool ListsSeenSections() const;
    // The seen sections the document lacks, as UTF-8 names.
    std::vector<std::string> MissingSections() const;
    bool FindsSeenSections() const { return MissingSections().empty(); }
    bool HoldsSeenSections() const { return (ListsSeenSections() || FindsSeenSections()) && !CutInItsLastLine(); }
    // A file that ended in a line break when it was seen, and now stops in a line.
    bool CutInItsLastLine() const { return seen.endedInALineBreak_ && !Disk().empty() && !EndsInALineBreak(Disk()); }
    void NoteSections();
    // For a file that still lacks seen sections when the retries are over.
    [[noreturn]] void RefuseLacking();
    // One read (unless `reread` is false and the file's status is as read), replay
    // and replacement; false when the file changed meanwhile.
    bool TryFlush(bool reread, bool lastAttempt);
};

// Whether the document's sections are the ones seen, spelt alike and in the same
// order: what a file usually holds again at the next read, told without a look-up.
bool IniFile::Impl::ListsSeenSections() const {
    const std::string_view joined = seen.joined_;
    std::size_t at = 0;
    for (std::size_t n = 0; n < document.SectionCount(); ++n) {
        const std::string_view name = document.SectionName(n);
        if (joined.size() - at <= name.size() || joined.compare(at, name.size(), name) != 0 ||
            joined[at + name.size()] != '\n') {
            return false;
        }
        at += name.size() + 1;
    }
    return at == joined.size();
}

// Through the document's index of names: a file of many sections is flushed once
// for every modem of a save. Nothing is decoded, nor allocated, while all are found.
std::vector<std::string> IniFile::Impl::MissingSections() const {
    const std::string_view joined = seen.joined_;
    std::vector<std::string> missing;
    for (std::size_t at = 0; at < joined.size();) {
        const std::size_t end = joined.find('\n', at);
        const std::string_view name = joined.substr(at, end - at);
        if (!document.HasSection(name)) missing.push_back(cp1251::Decode(name));
        at = end + 1;
    }
    return missing;
}

void IniFile::Impl::RefuseLacking() {
    if (std::chrono::steady_clock::now() - lastChange >= kSettledAfter) {
        std::this_thread::sleep_for(kSecondLook);
        Read();
        // Only sections can have been removed: a last line cut short is a writer's.
        std::vector<std::string> missing = MissingSections();
        if (std::chrono::steady_clock::now() - lastChange >= kSecondLook && !missing.empty()) {
            throw SectionsGone(file, std::move(missing));
        }
    }
    Unwritable(kBeingChanged);
}

// A read that lacks a section seen before shows a file being written, which adds to
// nothing.
void IniFile::Impl::NoteSections() {
    if (!HoldsSeenSections()) return;
    if (!Disk().empty()) seen.endedInALineBreak_ = EndsInALineBreak(Disk());
    if (ListsSeenSections()) return;
    std::string& joined = seen.joined_;
    joined.clear();
    for (std::size_t n = 0; n < document.SectionCount(); ++n) joined.append(document.SectionName(n)).append(1, '\n');
}

void IniFile::Impl::Read() {
    if (loaded && ini_platform::StatusOf(file) == status) return;
    std::string error = SizeRefusal(file);
    ini_platform::FileContents contents;
    if (error.empty()) {
        try {
            contents = ReadWithinLimit(file);
        } catch (const std::system_error& e) {
            error = e.code() == std::errc::file_too_large ? std::string(kTooLarge) : e.code().message();
        }
    }
    if (!error.empty()) {
        // What cannot be read has no sections, as for the Windows functions; a flush
        // reads again and refuses.
        contents = {};
        contents.status = ini_platform::StatusOf(file);
        Take(std::move(contents));
        readError = error;
        return;
    }
    Take(std::move(contents));
}

void IniFile::Impl::Take(ini_platform::FileContents contents) {
    // New times with the same bytes are a writer at work too: one that writes the
    // same text every round may be read at the same point of each.
    if (!loaded || contents.status != status) lastChange = std::chrono::steady_clock::now();
    status = contents.status;
    readError.clear();
    if (loaded && contents.status.exists == diskExists && contents.bytes == Disk()) return;
    diskExists = contents.status.exists;
    lastChange = std::chrono::steady_clock::now();
    document = IniDocument(std::move(contents.bytes));
    NoteSections();
    for (const PendingWrite& w : pending) document.Set(w.section, w.key, w.value);
    loaded = true;
}

void IniFile::Impl::Refuse(std::string_view section, std::string_view key, std::string_view reason) const {
    throw IniError("Refused to write section \"" + utf8::Printable(section) + "\", key \"" + utf8::Printable(key) +
                   "\" to " + PathToUtf8(file) + ": " + std::string(reason));
}

std::string IniFile::Impl::EncodeOrRefuse(std::string_view text, std::string_view part, std::string_view section,
                                          std::string_view key) const {
    if (ini_syntax::HasLineBreakOrNul(text)) {
        Refuse(section, key, "the " + std::string(part) + " contains a line break or a NUL character");
    }
    auto bytes = cp1251::Encode(text);
    if (!bytes) {
        Refuse(section, key, "the " + std::string(part) + " has characters that Windows-1251 cannot hold");
    }
    return std::move(*bytes);
}

PendingWrite IniFile::Impl::Prepare(std::string_view section, std::string_view key, std::string_view value) const {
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

IniFile::IniFile(fs::path file, SeenSections seen) : impl_(std::make_unique<Impl>(std::move(file), std::move(seen))) {}
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

const fs::path& IniFile::FileName() const { return impl_->file; }

const SeenSections& IniFile::Seen() const { return impl_->seen; }

std::vector<std::string> IniFile::ReadSections() const {
    impl_->Read();
    const IniDocument& document = impl_->document;
    std::vector<std::string> names;
    names.reserve(document.SectionCount());
    for (std::size_t n = 0; n < document.SectionCount(); ++n) {
        const std::string_view name = document.SectionName(n);
        if (!name.empty()) names.push_back(cp1251::Decode(name));
    }
    return names;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    const std::optional<std::string> sectionBytes = cp1251::Encode(ini_syntax::Trim(section));
    const std::optional<std::string> keyBytes = cp1251::Encode(ini_syntax::Trim(key));
    // A name the code page cannot hold is in no file.
    if (!sectionBytes || !keyBytes) return std::string(defaultValue);
    impl_->Load();
    const std::optional<std::string_view> value = impl_->document.Find(*sectionBytes, *keyBytes);
    return value ? cp1251::Decode(*value) : std::string(defaultValue);
}

std::vector<IniFile::SectionValue> IniFile::ReadSectionsWithKey(std::string_view key) const {
    impl_->Read();
    const std::optional<std::string> keyBytes = cp1251::Encode(ini_syntax::Trim(key));
    if (!keyBytes) return {};
    std::vector<SectionValue> found;
    for (const IniDocument::NamedValue& entry : impl_->document.FindInEverySection(*keyBytes)) {
        found.push_back({cp1251::Decode(entry.section), cp1251::Decode(entry.value)});
    }
    return found;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    PendingWrite w = impl_->Prepare(section, key, value);
    impl_->Load();
    impl_->document.Set(w.section, w.key, w.value);
    impl_->pending.push_back(std::move(w));
}

void IniFile::UpdateFile() {
    Impl& d = *impl_;
    if (d.pending.empty()) return;
    bool firstAttempt = true;
    RetryWithPauses([&d, &firstAttempt](bool lastAttempt) {
        const bool reread = !firstAttempt;
        firstAttempt = false;
        return d.TryFlush(reread, lastAttempt);
    });
}

bool IniFile::Impl::TryFlush(bool reread, bool lastAttempt) {
    if (const std::string error = SizeRefusal(file); !error.empty()) Unwritable(error);
    // A file whose status is still that of the bytes read is not read again at the
    // first try: right before the replacement its bytes are compared with those all
    // the same, and every later try reads it afresh.
    const bool asRead = !reread && loaded && readError.empty() && ini_platform::StatusOf(file) == status;
    try {
        if (!asRead) Take(ReadWithinLimit(file));
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::file_too_large) Unwritable(kTooLarge);
        Unwritable();
    }
    // Listed alike (sections the writes add included), they need no noting again.
    const bool listed = ListsSeenSections();
    if ((!listed && !FindsSeenSections()) || CutInItsLastLine()) {
        if (lastAttempt) RefuseLacking();
        return false;
    }
    if (diskExists && !document.Edited()) {
        Written();
        return true;
    }
    if (IsUnicode(Disk())) Unwritable();
    try {
        ownWrite = ini_platform::ReplaceContents(file, document.Contents(), {status, Disk(), Ours()});
    } catch (const ini_platform::ChangedMeanwhile&) {
        if (lastAttempt) Unwritable(kBeingChanged);
        return false;
    } catch (const ini_platform::ForeignLink& e) {
        Unwritable(e.what());
    } catch (const std::system_error&) {
        Unwritable();
    }
    document.Settle();
    Written();
    if (!listed) NoteSections();
    diskExists = true;
    status = ownWrite;
    return true;
}

void IniFile::DiscardWrites() {
    Impl& d = *impl_;
    if (d.pending.empty()) return;
    // The bytes as read are the document again, without the edits.
    d.document = IniDocument(std::string(d.Disk()));
    d.Written();
}

void IniFile::CheckReadable() const {
    Impl& d = *impl_;
    d.Read();
    if (!d.readError.empty()) {
        throw IniError("Unable to read " + PathToUtf8(d.file) + ": " + d.readError);
    }
    if (IsUnicode(d.Disk())) {
        throw IniError("Unable to read " + PathToUtf8(d.file) + ": the file is " + std::string(UnicodeText(d.Disk())) +
                       ", which this program does not write");
    }
}

void IniFile::CheckWritable() const {
    Impl& d = *impl_;
    d.Read();
    if (!d.readError.empty() || IsUnicode(d.Disk())) d.Unwritable();
    try {
        ini_platform::CheckReplaceable(d.file);
    } catch (const ini_platform::ForeignLink& e) {
        d.Unwritable(e.what());
    } catch (const std::system_error&) {
        d.Unwritable();
    }
    // A file cut short now, or changed a moment ago, may be whole in a moment, as the
    // flush would find. A read of a file that has not changed since is only a look at
    // its status.
    RetryWithPauses([&d](bool lastAttempt) {
        d.Read();
        if (d.HoldsSeenSections() && (d.Ours() || ini_platform::HasRested(d.status))) return true;
        if (lastAttempt) {
            if (!d.HoldsSeenSections()) d.RefuseLacking();
            d.Unwritable(kBeingChanged);
        }
        return false;
    });
}

std::string IniFile::ForeignLinkRefusal() const {
    try {
        ini_platform::ResolveLinksForWriting(impl_->file);
    } catch (const ini_platform::ForeignLink& e) {
        return "Unable to write to " + PathToUtf8(impl_->file) + ": " + e.what();
    } catch (const std::system_error&) {
    }
    return {};
}
