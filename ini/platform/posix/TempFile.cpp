#include "ini/platform/posix/TempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#include "ini/platform/posix/Descriptor.h"

namespace ini_platform {
namespace {

constexpr std::size_t kRandomLength = 6;
constexpr std::string_view kSuffix = ".tmp";
constexpr char kRandomChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// The program's name in it, so that no file a user names like a backup
// (".OrvekS.ini.backup.tmp") passes for a leftover of ours.
std::string Prefix(const std::string& name) { return "." + name + ".~OrvekConfig-"; }

// Drawn from the system's randomness each time, so that no generator state is kept
// (and none shared by two processes after a fork): a name is made once a save.
std::string RandomSuffix() {
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kRandomChars) - 2);
    std::string suffix;
    for (std::size_t i = 0; i < kRandomLength; ++i) suffix += kRandomChars[pick(random)];
    return suffix;
}

std::string NewName(const std::string& prefix) { return prefix + RandomSuffix() + std::string(kSuffix); }

bool IsOurs(const std::string& entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + kRandomLength + kSuffix.size() || !entry.starts_with(prefix) ||
        !entry.ends_with(kSuffix)) {
        return false;
    }
    for (std::size_t i = prefix.size(); i < prefix.size() + kRandomLength; ++i) {
        const char c = entry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Whether `path` still names the file open as `fd`: a name can be taken away and
// reused between an open and what follows it.
bool StillNames(int folder, const std::string& name, int fd) {
    struct stat byName {};
    struct stat byFd {};
    return ::fstatat(folder, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &byFd) == 0 &&
           byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

void RemoveIfStale(int folder, const std::string& name) {
    Descriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) return;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // A living writer holds its lock until its file is renamed or removed.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return;
    if (StillNames(folder, name, fd.Get())) ::unlinkat(folder, name.c_str(), 0);
}

// Every extended attribute of the file at `from` onto `to`; false when one could not
// be read or set. A file system without them has none to copy.
bool CopyExtendedAttributes(int from, int to) {
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0) return errno == ENOTSUP || errno == ENOSYS;
    std::vector<char> names(static_cast<std::size_t>(size));
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0) return false;
        std::vector<char> value(static_cast<std::size_t>(length));
        if (::fgetxattr(from, name, value.data(), value.size()) != length ||
            ::fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    return true;
}

// The file flags of chattr(1) that say how the system keeps a file (+S synchronous
// writes, +d no dump, +A no access times, compression, no copy on write) rather
// than who may change it.
constexpr int kCarriedFlags = FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL | FS_COMPR_FL | FS_NOCOMP_FL | FS_NOCOW_FL |
                              FS_NOTAIL_FL | FS_DIRSYNC_FL | FS_TOPDIR_FL | FS_PROJINHERIT_FL;

bool NoFileFlags(int error) { return error == ENOTTY || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS; }

// The flags of the file open as `from` onto `to`, set while `to` is still empty (no copy
// on write can be set only then); false when they could not all be taken. A file
// system without such flags has none to carry.
bool CopyFileFlags(int from, int to) {
    int flags = 0;
    if (::ioctl(from, FS_IOC_GETFLAGS, &flags) != 0) return NoFileFlags(errno);
    flags &= kCarriedFlags;
    if (flags == 0) return true;
    int mine = 0;
    if (::ioctl(to, FS_IOC_GETFLAGS, &mine) != 0) return false;
    mine = (mine & ~kCarriedFlags) | flags;
    if (::ioctl(to, FS_IOC_SETFLAGS, &mine) != 0) return false;
    int taken = 0;
    return ::ioctl(to, FS_IOC_GETFLAGS, &taken) == 0 && (taken & kCarriedFlags) == flags;
}

}  // namespace

TempFile::TempFile(int folder, const std::string& name) : folder_(folder), prefix_(Prefix(name)) {
    if (OpenUnnamed()) {
        ::flock(fd_, LOCK_EX);
        return;
    }
    OpenNamed();
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    // After an exchange the name holds the old file, which stays where it is.
    if (!committed_ && !exchanged_ && !path_.empty()) ::unlinkat(folder_, path_.c_str(), 0);
}

// Naming it later goes through /proc (linkat with AT_EMPTY_PATH needs a privilege),
// so without /proc the file gets its name at once.
bool TempFile::OpenUnnamed() {
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) != 0) return false;
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) return true;
    // The file system or the kernel cannot; anything else is the folder's own answer.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail("open");
#endif
    return false;
}

void TempFile::OpenNamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // O_EXCL creates the file exclusively; 0600 keeps it to its owner.
        std::string path = NewName(prefix_);
        const int fd = ::openat(folder_, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST) Fail("open");
            continue;
        }
        ::flock(fd, LOCK_EX);
        if (StillNames(folder_, path, fd)) {
            fd_ = fd;
            path_ = std::move(path);
            return;
        }
        // Another writer's clean-up took it for a leftover before we held it.
        ::close(fd);
    }
    Fail("open");
}

void TempFile::GiveName() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = NewName(prefix_);
        if (::linkat(AT_FDCWD, self.c_str(), folder_, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            path_ = std::move(path);
            return;
        }
        if (errno != EEXIST) Fail("linkat");
    }
    Fail("linkat");
}

void TempFile::Write(const Pieces& bytes) {
    std::vector<struct iovec> rest;
    rest.reserve(bytes.size());
    for (const std::string_view piece : bytes) {
        if (!piece.empty()) rest.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    for (std::size_t first = 0; first < rest.size();) {
        const int count = static_cast<int>(std::min<std::size_t>(rest.size() - first, IOV_MAX));
        const ssize_t n = ::writev(fd_, rest.data() + first, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write");
        }
        // A short write leaves the rest of a piece, and the pieces after it.
        for (auto done = static_cast<std::size_t>(n); done > 0;) {
            struct iovec& piece = rest[first];
            const std::size_t taken = std::min(done, piece.iov_len);
            piece.iov_base = static_cast<char*>(piece.iov_base) + taken;
            piece.iov_len -= taken;
            done -= taken;
            if (piece.iov_len == 0) ++first;
        }
    }
}

bool TempFile::TakeAttributesOf(const struct stat& original, int originalFd) {
    // Only the superuser may give a file away; the group works for its members.
    if (::fchown(fd_, original.st_uid, original.st_gid) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), original.st_gid);
    }
    SetMode(original.st_mode & 07777);
    struct stat mine {};
    if (::fstat(fd_, &mine) != 0) Fail("fstat");
    if (mine.st_uid != original.st_uid || mine.st_gid != original.st_gid ||
        (mine.st_mode & 07777) != (original.st_mode & 07777)) {
        return false;
    }
    return CopyExtendedAttributes(originalFd, fd_) && CopyFileFlags(originalFd, fd_);
}

void TempFile::SetMode(mode_t mode) {
    if (::fchmod(fd_, mode) != 0) Fail("fchmod");
}

void TempFile::Sync() {
    if (::fsync(fd_) != 0) Fail("fsync");
}

bool TempFile::Commit(const std::string& target, bool onlyIfAbsent) {
    if (path_.empty()) GiveName();
    if (!onlyIfAbsent || ::renameat2(folder_, path_.c_str(), folder_, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (onlyIfAbsent && errno == EEXIST) return false;
        if (onlyIfAbsent && errno != EINVAL && errno != ENOSYS) Fail("rename");
        if (::renameat(folder_, path_.c_str(), folder_, target.c_str()) != 0) Fail("rename");
    }
    committed_ = true;
    Release();
    return true;
}

bool TempFile::Exchange(const std::string& target) {
    if (path_.empty()) GiveName();
    if (::renameat2(folder_, path_.c_str(), folder_, target.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno == EINVAL || errno == ENOSYS) return false;
        Fail("rename");
    }
    exchanged_ = true;
    return true;
}

void TempFile::DropReplaced() {
    ::unlinkat(folder_, path_.c_str(), 0);
    exchanged_ = false;
    committed_ = true;
    Release();
}

void TempFile::SwapBack(const std::string& target) {
    if (::renameat2(folder_, path_.c_str(), folder_, target.c_str(), RENAME_EXCHANGE) != 0) Fail("rename");
    exchanged_ = false;
}

// The file is in place; closing it now can only release the lock.
void TempFile::Release() {
    const int fd = fd_;
    fd_ = -1;
    ::close(fd);
}

void RemoveStaleTempFiles(int folder, const std::string& name) {
    // A folder opened only as a place to name files in cannot be listed.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    const std::string prefix = Prefix(name);
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsOurs(entry->d_name, prefix)) candidates.push_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& candidate : candidates) RemoveIfStale(folder, candidate);
}

}  // namespace ini_platform
