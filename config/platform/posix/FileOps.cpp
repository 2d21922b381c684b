#include "config/platform/FileOps.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "config/platform/posix/Descriptor.h"
#include "config/platform/posix/TempFile.h"

namespace fs = std::filesystem;

namespace ini_platform {
namespace {

[[noreturn]] void Fail(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

std::int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileStatus ToStatus(const struct stat& st) {
    FileStatus s;
    s.exists = true;
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.modified = Nanoseconds(st.st_mtim);
    s.changed = Nanoseconds(st.st_ctim);
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.identity = static_cast<std::uint64_t>(st.st_ino);
    return s;
}

// At most `limit` + 1 bytes: a file that grows while it is read, or says it is
// huge (a sparse file), is not taken into memory whole.
std::string ReadFrom(int fd, std::uint64_t expected, std::uint64_t limit = kMaxReadSize) {
    const std::size_t most = static_cast<std::size_t>(std::min(limit, std::uint64_t{SIZE_MAX - 1})) + 1;
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(expected + 1, most)));
    std::size_t used = 0;
    while (used < most) {
        if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2 + 4096, most));
        const ssize_t n = ::pread(fd, bytes.data() + used, bytes.size() - used,
                                  static_cast<off_t>(used));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, "read");
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    return bytes;
}

bool WriteAt(int fd, std::string_view bytes, std::size_t offset = 0) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A link gives its owner no power over a file it could not change anyway when it is
// ours, the superuser's, or its owner's own file at the end of the chain.
bool MayFollow(uid_t linkOwner, const std::optional<uid_t>& targetOwner) {
    return linkOwner == ::geteuid() || linkOwner == 0 || (targetOwner && *targetOwner == linkOwner);
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The umask without changing it: umask(2) can only be read by setting it, which
// would race with other threads creating files.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

void RestoreInPlace(int fd, const std::string& old) {
    WriteAt(fd, old);
    [[maybe_unused]] const int truncated = ::ftruncate(fd, static_cast<off_t>(old.size()));
    ::fsync(fd);
}

// Filler that reads as nothing: blanks, after a line break when the text does not
// end with one (blanks at the end of a key line would be trimmed anyway).
std::string Filler(std::string_view text, std::size_t length) {
    std::string filler(length, ' ');
    if (length > 0 && !text.empty() && text.back() != '\n' && text.back() != '\r') filler.front() = '\n';
    return filler;
}

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

void ExpectStatus(const struct stat& st, const FileStatus& basis) {
    if (!(ToStatus(st) == basis)) throw ChangedMeanwhile("the file changed before it was written");
}

// Not atomic, so it is kept for a folder that refuses new files and for a file whose
// owner, group or attributes a new file could not take; on failure it puts the old
// bytes back. A kill cannot leave zeros: the space is claimed with filler, and a
// shorter text is followed by filler until the file is cut to its length, so what a
// kill leaves between the steps is the old or the new text, filler after it at
// worst. Only the bytes from the first difference on are written.
void WriteInPlace(const fs::path& target, std::string_view bytes, const FileStatus& basis) {
    Descriptor file(::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) Fail(errno, "open");
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) Fail(errno, "fstat");
    if (!S_ISREG(st.st_mode)) Fail(EINVAL, "open");
    ExpectStatus(st, basis);
    const std::string old = ReadFrom(file.Get(), static_cast<std::size_t>(st.st_size));
    if (bytes.size() > old.size()) {
        // Claimed first so that a full disk fails before anything is changed.
        const std::string claim = Filler(old, bytes.size() - old.size());
        if (!WriteAt(file.Get(), claim, old.size()) || ::fsync(file.Get()) != 0) {
            const int error = errno;
            [[maybe_unused]] const int truncated = ::ftruncate(file.Get(), static_cast<off_t>(old.size()));
            Fail(error, "write");
        }
    }
    const std::size_t from = CommonPrefix(old, bytes);
    std::string rest(bytes.substr(from));
    if (old.size() > bytes.size()) rest += Filler(bytes, old.size() - bytes.size());
    const bool written = WriteAt(file.Get(), rest, from) && ::fsync(file.Get()) == 0;
    if (!written || ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(file.Get()) != 0) {
        const int error = errno;
        RestoreInPlace(file.Get(), old);
        Fail(error, "write");
    }
}

// A file without any write permission is read-only for us, as for the server on
// Windows, even where the superuser could write it anyway.
bool IsReadOnly(const fs::path& file, const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0;
}

constexpr int kLooksAtAChangedFile = 20;

bool FolderRefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// The rename reaches the disk only with the folder. Some file systems cannot sync a
// folder; the file is already replaced then, so that is no reason to report failure.
void SyncFolder(const fs::path& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
}

// Whether `file` may be written through; throws ForeignLink when not.
void CheckLinkChain(const fs::path& file, fs::path& target) {
    std::vector<uid_t> linkOwners;
    target = file;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hop == 40) Fail(ELOOP, "readlink");
        linkOwners.push_back(st.st_uid);
        std::error_code ec;
        fs::path next = fs::read_symlink(target, ec);
        if (ec) throw std::system_error(ec, "readlink");
        target = next.is_absolute() ? next : FolderOf(target) / next;
    }
    struct stat st {};
    std::optional<uid_t> targetOwner;
    if (::stat(target.c_str(), &st) == 0) targetOwner = st.st_uid;
    for (const uid_t owner : linkOwners) {
        if (!MayFollow(owner, targetOwner)) {
            throw ForeignLink("it is a link made by another user to a file that user does not own");
        }
    }
}

struct Target {
    fs::path path;
    struct stat st {};
    bool exists = false;
};

// The checks every replacement starts with.
Target Examine(const fs::path& file) {
    Target t;
    t.path = ResolveLinksForWriting(file);
    t.exists = ::stat(t.path.c_str(), &t.st) == 0;
    if (!t.exists && errno != ENOENT) Fail(errno, "stat");
    if (t.exists && !S_ISREG(t.st.st_mode)) Fail(S_ISDIR(t.st.st_mode) ? EISDIR : EINVAL, "stat");
    // A rename would replace a read-only file as easily as any other; Windows refuses.
    if (t.exists && IsReadOnly(t.path, t.st)) Fail(EACCES, "access");
    return t;
}

bool FolderTakesNewFiles(const fs::path& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool Unchanged(const Target& target, const FileStatus& basis) {
    struct stat st {};
    if (::stat(target.path.c_str(), &st) != 0) return errno == ENOENT && !basis.exists;
    return ToStatus(st) == basis;
}

// A writer that rewrites the file with the bytes it held, as a program saving its
// unchanged settings does, takes nothing from us: the replacement is still right.
void ExpectUnchanged(const Target& target, FileStatus basis, std::string_view basisBytes) {
    for (int look = 0; !Unchanged(target, basis); ++look) {
        if (look == kLooksAtAChangedFile || !basis.exists) {
            throw ChangedMeanwhile("the file changed before it was written");
        }
        FileContents now;
        try {
            now = ReadWhole(target.path);
        } catch (const std::system_error&) {
            throw ChangedMeanwhile("the file changed before it was written");
        }
        if (now.status.exists && now.bytes == basisBytes) {
            basis = now.status;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

}  // namespace

FileStatus StatusOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return ToStatus(st);
}

FileContents ReadWhole(const fs::path& file, std::uint64_t limit) {
    // Non-blocking, so that a FIFO in the file's place does not hang us.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        Fail(errno, "open");
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) Fail(errno, "fstat");
    if (!S_ISREG(st.st_mode)) Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "open");
    FileContents contents;
    contents.status = ToStatus(st);
    contents.bytes = ReadFrom(fd.Get(), static_cast<std::uint64_t>(st.st_size), limit);
    return contents;
}

fs::path ResolveLinksForWriting(const fs::path& file) {
    fs::path target;
    CheckLinkChain(file, target);
    return target;
}

void CheckReplaceable(const fs::path& file) {
    const Target target = Examine(file);
    if (!target.exists) {
        if (!FolderTakesNewFiles(FolderOf(target.path))) Fail(EACCES, "access");
        return;
    }
    Descriptor fd(::open(target.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) Fail(errno, "open");
}

void ReplaceContents(const fs::path& file, std::string_view bytes, const FileStatus& basis,
                     std::string_view basisBytes) {
    const Target target = Examine(file);
    const fs::path folder = FolderOf(target.path);
    RemoveStaleTempFiles(folder, target.path.filename());
    std::optional<TempFile> temp;
    try {
        temp.emplace(folder, target.path.filename());
    } catch (const std::system_error& e) {
        if (!target.exists || !FolderRefusesNewFiles(e.code().value())) throw;
        WriteInPlace(target.path, bytes, basis);
        return;
    }
    if (target.exists) {
        // A file handed to us, or stripped of what the old one carried, is no
        // faithful replacement: the old file is written in place instead.
        if (!temp->TakeAttributesOf(target.st, target.path)) {
            temp.reset();
            WriteInPlace(target.path, bytes, basis);
            return;
        }
    } else {
        temp->SetMode(0666 & ~CurrentUmask());
    }
    temp->Write(bytes);
    temp->Sync();
    ExpectUnchanged(target, basis, basisBytes);
    temp->Commit(target.path);
    SyncFolder(folder);
}

}  // namespace ini_platform
