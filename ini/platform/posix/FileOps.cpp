#include "ini/platform/FileOps.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "ini/platform/posix/Descriptor.h"
#include "ini/platform/posix/DetachedWrite.h"
#include "ini/platform/posix/TempFile.h"

namespace fs = std::filesystem;

namespace ini_platform {
namespace {

[[noreturn]] void Fail(int error, const char* what) { throw std::system_error(error, std::generic_category(), what); }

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

ReadCall ReadingAt(int fd) {
    return [fd](char* into, std::size_t length, std::uint64_t offset) {
        for (;;) {
            const ssize_t n = ::pread(fd, into, length, static_cast<off_t>(offset));
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) Fail(errno, "read");
        }
    };
}

std::string ReadFrom(int fd, std::uint64_t expected, std::uint64_t limit = kMaxReadSize) {
    return ReadAll(ReadingAt(fd), expected, limit);
}

// A link gives its owner no power over a file it could not change anyway when it is
// ours, the superuser's, or its owner's own file at the end of the chain.
bool MayFollow(uid_t linkOwner, const std::optional<uid_t>& targetOwner) {
    return linkOwner == ::geteuid() || linkOwner == 0 || (targetOwner && *targetOwner == linkOwner);
}

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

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

// Best effort, after a failure of the system: the old bytes, cut to their length in
// the same write, which a kill cannot cut either.
void RestoreInPlace(int fd, const std::string& old) {
    try {
        WriteDetached(fd, {.expected = std::nullopt, .bytes = old, .at = 0, .cutTo = old.size()});
    } catch (const std::runtime_error&) {
    }
    ::fsync(fd);
}

bool FolderRefusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// A folder opened for reading where we may, so that it can be synced and listed;
// otherwise only as a place to name files in.
int OpenFolderAt(int at, const fs::path& folder) {
    const int fd = ::openat(at, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return ::openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

fs::path ReadLinkAt(int folder, const std::string& name) {
    std::string text(4096, '\0');
    const ssize_t n = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (n < 0) Fail(errno, "readlink");
    if (static_cast<std::size_t>(n) == text.size()) Fail(ENAMETOOLONG, "readlink");
    text.resize(static_cast<std::size_t>(n));
    return fs::path(text);
}

std::string NameIn(const fs::path& path) {
    std::string name = path.filename().native();
    if (name.empty() || name == "." || name == "..") Fail(EISDIR, "open");
    return name;
}

// The file as a name in a folder opened once. Every later step (the checks, the
// temporary file, the replacement, the sync) goes through that descriptor, so that no
// one can swap the folder, or one on the way to it, for a link to somewhere else
// between our checks and our replacement.
struct Target {
    fs::path path;  // where the links led, for what the user is told
    std::unique_ptr<Descriptor> folder;
    std::string name;
    struct stat st {};
    bool exists = false;

    int Folder() const { return folder->Get(); }
};

void OpenFolderOf(Target& t, int at, const fs::path& file) {
    auto folder = std::make_unique<Descriptor>(OpenFolderAt(at, FolderOf(file)));
    if (folder->Get() < 0) Fail(errno, "open");
    t.folder = std::move(folder);
    t.name = NameIn(file);
}

// Follows the file's links once, each hop through the folder the link was found in,
// and checks the rule of links on what it opened; throws ForeignLink.
Target ResolveOnce(const fs::path& file) {
    Target t;
    t.path = file;
    OpenFolderOf(t, AT_FDCWD, file);
    std::vector<uid_t> linkOwners;
    bool reached = true;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::fstatat(t.Folder(), t.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hop == 40) Fail(ELOOP, "readlink");
        linkOwners.push_back(st.st_uid);
        const fs::path next = ReadLinkAt(t.Folder(), t.name);
        t.path = next.is_absolute() ? next : FolderOf(t.path) / next;
        try {
            OpenFolderOf(t, t.Folder(), next);
        } catch (const std::system_error& e) {
            // A link into a folder that is not there leads nowhere: no owner to match.
            if (e.code().value() != ENOENT && e.code().value() != ENOTDIR) throw;
            reached = false;
            break;
        }
    }
    std::optional<uid_t> targetOwner;
    if (reached) {
        t.exists = ::fstatat(t.Folder(), t.name.c_str(), &t.st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!t.exists && errno != ENOENT) Fail(errno, "stat");
        if (t.exists) targetOwner = t.st.st_uid;
    }
    for (const uid_t owner : linkOwners) {
        if (!MayFollow(owner, targetOwner)) {
            throw ForeignLink("it is a link made by another user to a file that user does not own");
        }
    }
    if (!reached) Fail(ENOENT, "open");
    return t;
}

// A file without any write permission is read-only for us, as for the server on
// Windows, even where the superuser could write it anyway.
bool IsReadOnly(const Target& t) {
    return (t.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::faccessat(t.Folder(), t.name.c_str(), W_OK, AT_EACCESS) != 0;
}

// The checks every replacement starts with.
Target Examine(const fs::path& file) {
    Target t = ResolveOnce(file);
    if (t.exists && !S_ISREG(t.st.st_mode)) Fail(S_ISDIR(t.st.st_mode) ? EISDIR : EINVAL, "stat");
    // A rename would replace a read-only file as easily as any other; Windows refuses.
    if (t.exists && IsReadOnly(t)) Fail(EACCES, "access");
    return t;
}

bool FolderTakesNewFiles(const Target& t) { return ::faccessat(t.Folder(), ".", W_OK | X_OK, AT_EACCESS) == 0; }

int OpenIn(const Target& t, int flags) {
    return ::openat(t.Folder(), t.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// The rename reaches the disk only with the folder. Some file systems cannot sync a
// folder (nor can a folder we may not read); the file is already replaced then, so
// that is no reason to report failure.
void SyncFolder(const Target& t) { ::fsync(t.Folder()); }

// The file as it is now, through a descriptor that stays on that very file.
FileLook LookThrough(int fd, std::string_view expected) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) Fail(errno, "fstat");
    return {ToStatus(st), HoldsExactly(ReadingAt(fd), expected)};
}

// A lease makes the system tell us of any other program opening the file while we
// work on it (the opener waits until we are done): a read lease of one that opens it
// for writing, a write lease of any. The system's note of it is a signal, made one
// that is ignored unless a program asks for it. Only the file's owner, or a
// superuser, may take one, and not every file system keeps them.
enum class Lease { Held, Busy, Unavailable };

Lease TakeLease(int fd, int type) {
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return Lease::Unavailable;
    if (::fcntl(fd, F_SETLEASE, type) == 0) return Lease::Held;
    return errno == EAGAIN ? Lease::Busy : Lease::Unavailable;
}

// Whether no other program has opened the file since the lease was taken.
bool LeaseKept(int fd, int type) { return ::fcntl(fd, F_GETLEASE) == type; }

// Right before each write in place: the file holds what the last step left, or
// another program has written it meanwhile and we write no more of ours into it.
void ExpectHolds(int fd, std::string_view expected) {
    FileLook now;
    try {
        now = LookThrough(fd, expected);
    } catch (const std::system_error&) {
        throw ChangedMeanwhile("the file changed while it was written");
    }
    if (!now.holds) throw ChangedMeanwhile("the file changed while it was written");
}

// False where the file system cannot reserve space without changing the file's
// length; throws when the disk has no room.
bool ReserveSpace(int fd, std::size_t at, std::size_t length) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at), static_cast<off_t>(length)) == 0) {
        if (::fsync(fd) != 0) Fail(errno, "write");
        return true;
    }
    if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return false;
    Fail(errno, "write");
}

// The check of what the file holds is made right before the write, by the process
// that writes; each step ends with the file synced, its times included.
void WriteStep(int fd, std::string_view expected, std::string_view bytes, std::size_t at) {
    WriteDetached(fd, {.expected = expected, .bytes = bytes, .at = at, .cutTo = std::nullopt});
    if (::fsync(fd) != 0) Fail(errno, "write");
}

// Not atomic, so it is kept for a folder that refuses new files and for a file whose
// owner, group or attributes a new file could not take. It starts only on a file
// that holds the basis and has rested, writes only the range that differs, and
// before each step checks that the file holds what the last step left, so that it
// never writes into another program's new text. A kill cannot leave zeros: the
// space is reserved (or claimed with filler), and a shorter text is followed by filler until the
// file is cut to its length, so what a kill leaves between the steps is the old or
// the new text, filler after it at worst. Nor can a kill cut a step: each write is
// made by a process of its own that outlives a kill of the program (DetachedWrite).
// On a failure of the system it puts the old bytes back.
FileStatus WriteInPlace(const Target& target, std::string_view bytes, const Basis& basis) {
    Descriptor file(OpenIn(target, O_RDWR));
    if (file.Get() < 0) Fail(errno, "open");
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) Fail(errno, "fstat");
    if (!S_ISREG(st.st_mode)) Fail(EINVAL, "open");
    const int fd = file.Get();
    // Held, nobody who opens the file now writes between our steps; while another
    // program has it open (to read it, say) the steps go on with their checks alone.
    TakeLease(fd, F_WRLCK);
    ExpectSettled([fd](std::string_view expected) { return LookThrough(fd, expected); }, basis);
    const std::string old(basis.bytes);
    std::string now = old;
    try {
        if (bytes.size() > old.size()) {
            // Claimed first so that a full disk fails before anything is changed:
            // reserved without a byte written where the file system can, otherwise
            // with filler.
            if (!ReserveSpace(fd, old.size(), bytes.size() - old.size())) {
                const std::string claim = Filler(old, bytes.size() - old.size());
                WriteStep(fd, now, claim, old.size());
                now += claim;
            }
        }
        const Difference d = DifferenceOf(old, bytes);
        std::string rest(bytes.substr(d.from, d.to - d.from));
        if (old.size() > bytes.size()) rest += Filler(bytes, old.size() - bytes.size());
        WriteStep(fd, now, rest, d.from);
        now.replace(d.from, rest.size(), rest);
        // A file that grows has its length from the claim: cutting it again could
        // only stretch with zeros a file another program cut meanwhile.
        ExpectHolds(fd, now);
        if (old.size() > bytes.size() && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) Fail(errno, "write");
        if (::fsync(fd) != 0) Fail(errno, "write");
    } catch (const std::system_error&) {
        RestoreInPlace(fd, old);
        throw;
    }
    ExpectHolds(fd, bytes);
    return LookThrough(fd, bytes).status;
}

// Whether the file taken out by an exchange is the one the last look checked, as
// it was then: a program that renamed its own file in, or wrote into the old one,
// in the instant between that look and the exchange would otherwise lose it.
// The exchange itself changes the status change time, so that is left out. Under a
// read lease taken before that look and still held, nobody has opened the file
// for writing since, nor cut it, so its bytes are as they were compared then.
bool ReplacedWhatWasChecked(const Target& target, const std::string& replacedName, int checkedFd,
                            const FileStatus& checked, std::string_view bytes, bool leaseKept) {
    const auto same = [&checked](const FileStatus& s) {
        return s.device == checked.device && s.identity == checked.identity && s.size == checked.size &&
               s.modified == checked.modified;
    };
    struct stat byName {};
    if (::fstatat(target.Folder(), replacedName.c_str(), &byName, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same(ToStatus(byName))) {
        return false;
    }
    try {
        if (leaseKept) {
            struct stat now {};
            return ::fstat(checkedFd, &now) == 0 && same(ToStatus(now));
        }
        const FileLook now = LookThrough(checkedFd, bytes);
        return same(now.status) && now.holds;
    } catch (const std::system_error&) {
        return false;
    }
}

// The checks come after the slow work, right before the replacement: the file still
// holds what the bytes were made from and has rested. Where the file system swaps
// two files in one step, what was taken out is checked once more and put back when
// another program changed it in the instant between.
FileStatus Replace(TempFile& temp, const Target& target, const Basis& basis) {
    std::optional<Descriptor> held;
    Lease lease = Lease::Unavailable;
    const FileStatus checked = ExpectSettled(
        [&](std::string_view expected) {
            held.reset();
            held.emplace(OpenIn(target, O_RDONLY));
            if (held->Get() < 0) {
                // No file holds nothing.
                if (errno == ENOENT) return FileLook{{}, expected.empty()};
                Fail(errno, "open");
            }
            // Taken before the look: what a program that has the file open for
            // writing writes after the swap would go into the file taken out.
            lease = TakeLease(held->Get(), F_RDLCK);
            if (lease == Lease::Busy) throw ChangedMeanwhile("another program has the file open for writing");
            return LookThrough(held->Get(), expected);
        },
        basis);
    if (!checked.exists) {
        if (!temp.Commit(target.name, true)) throw ChangedMeanwhile("another program made the file meanwhile");
    } else {
        // Held while its name is ours, so that another saver's clean-up leaves it.
        ::flock(held->Get(), LOCK_EX | LOCK_NB);
        const bool leased = lease == Lease::Held;
        if (!temp.Exchange(target.name)) {
            temp.Commit(target.name);
        } else if ((leased && !LeaseKept(held->Get(), F_RDLCK)) ||
                   !ReplacedWhatWasChecked(target, temp.ReplacedName(), held->Get(), checked, basis.bytes, leased)) {
            temp.SwapBack(target.name);
            throw ChangedMeanwhile("the file changed as it was replaced");
        } else {
            temp.DropReplaced();
        }
    }
    struct stat st {};
    if (::fstatat(target.Folder(), target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return ToStatus(st);
}

}  // namespace

std::chrono::nanoseconds SinceChange(const FileStatus& status) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::chrono::nanoseconds(Nanoseconds(now) - status.changed);
}

void PreferLargePages(char* buffer, std::size_t size) {
    // A large page is 2 MB; a buffer of a few of them gains nothing measurable.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    if (size < 4 * kLargePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (begin + size) & ~(kLargePage - 1);
    // Only a hint: where the system keeps no large pages it is refused, and nothing
    // changes.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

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

fs::path ResolveLinksForWriting(const fs::path& file) { return ResolveOnce(file).path; }

void CheckReplaceable(const fs::path& file) {
    const Target target = Examine(file);
    if (!target.exists) {
        if (!FolderTakesNewFiles(target)) Fail(EACCES, "access");
        return;
    }
    Descriptor fd(OpenIn(target, O_RDONLY));
    if (fd.Get() < 0) Fail(errno, "open");
}

FileStatus ReplaceContents(const fs::path& file, const Pieces& bytes, const Basis& basis) {
    const Target target = Examine(file);
    RemoveStaleTempFiles(target.Folder(), target.name);
    std::optional<TempFile> temp;
    try {
        temp.emplace(target.Folder(), target.name);
    } catch (const std::system_error& e) {
        if (!target.exists || !FolderRefusesNewFiles(e.code().value())) throw;
        return WriteInPlace(target, Joined(bytes), basis);
    }
    if (target.exists) {
        // A file handed to us, or stripped of what the old one carried, is no
        // faithful replacement: the old file is written in place instead.
        Descriptor original(OpenIn(target, O_RDONLY));
        if (original.Get() < 0 || !temp->TakeAttributesOf(target.st, original.Get())) {
            temp.reset();
            return WriteInPlace(target, Joined(bytes), basis);
        }
    } else {
        temp->SetMode(0666 & ~CurrentUmask());
    }
    temp->Write(bytes);
    temp->Sync();
    const FileStatus written = Replace(*temp, target, basis);
    SyncFolder(target);
    return written;
}

}  // namespace ini_platform
