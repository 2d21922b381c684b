#include "ini/platform/FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace ini_platform {
namespace {

constexpr off_t kLockOffset = 0x40000000;  // 1 GiB: past any text, within 32-bit offsets
// A holder that removes the file between our open and our lock sends us round
// again; each round needs another holder to come and go, so a few are plenty.
constexpr int kAttempts = 16;

// Open-file-description locks belong to this open of the file, not to the process,
// so two locks in one process (two windows, a test) exclude each other as two
// processes do; where the system lacks them, the process's own locks do.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLock = F_SETLK;
constexpr int kGetLock = F_GETLK;
#endif

struct flock Range(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kLockOffset;
    range.l_len = 1;
    return range;
}

// Never through a link, never waiting for a FIFO's other end, never taking a
// terminal as ours.
int Open(const std::filesystem::path& file, int flags) {
    return ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

std::string ReadRecord(int fd) {
    std::string text(FileLock::kMaxRecordSize + 1, '\0');
    std::size_t used = 0;
    while (used < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + used, text.size() - used, static_cast<off_t>(used));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    text.resize(used);
    return text;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `file` still names what `fd` has open.
bool NamesOpenFile(const std::filesystem::path& file, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(file.c_str(), &named) == 0 && SameFile(opened, named);
}

enum class Opened { File, Gone, Refused };

struct OpenResult {
    Opened what = Opened::Refused;
    int fd = -1;
    bool created = false;
    bool writable = true;
};

// The file, made afresh when missing: only a file we made is ours from the start.
OpenResult OpenLockFile(const std::filesystem::path& file) {
    OpenResult result;
    result.fd = Open(file, O_RDWR | O_CREAT | O_EXCL);
    result.created = result.fd >= 0;
    if (result.fd < 0 && errno == EEXIST) result.fd = Open(file, O_RDWR);
    if (result.fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // Someone else's lock file: we cannot lock it, but we can see whether it is held.
        result.writable = false;
        result.fd = Open(file, O_RDONLY);
    }
    if (result.fd < 0) {
        // Missing after all: removed by its holder between our opens (or a folder
        // that takes no new file, which the next rounds find again).
        result.what = errno == ENOENT ? Opened::Gone : Opened::Refused;
        return result;
    }
    struct stat st {};
    const bool known = ::fstat(result.fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        // No name left: removed by its holder after we opened it.
        result.what = known && S_ISREG(st.st_mode) && st.st_nlink == 0 ? Opened::Gone : Opened::Refused;
        ::close(result.fd);
        result.fd = -1;
        return result;
    }
    result.what = Opened::File;
    return result;
}

}  // namespace

FileLock::Outcome FileLock::TryTake(const std::filesystem::path& file) {
    Release();
    record_.clear();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const OpenResult opened = OpenLockFile(file);
        if (opened.what == Opened::Gone) continue;
        if (opened.what == Opened::Refused) return Outcome::Unavailable;
        const int fd = opened.fd;
        if (!opened.writable) {
            struct flock probe = Range(F_WRLCK);
            const bool held = ::fcntl(fd, kGetLock, &probe) == 0 && probe.l_type != F_UNLCK;
            if (held) record_ = ReadRecord(fd);
            ::close(fd);
            return held ? Outcome::HeldByAnother : Outcome::Unavailable;
        }
        struct flock range = Range(F_WRLCK);
        if (::fcntl(fd, kSetLock, &range) != 0) {
            const int error = errno;
            if (error == EAGAIN || error == EACCES) record_ = ReadRecord(fd);
            ::close(fd);
            return error == EAGAIN || error == EACCES ? Outcome::HeldByAnother : Outcome::Unavailable;
        }
        // A holder that was leaving may have removed the file before we locked it.
        if (!NamesOpenFile(file, fd)) {
            ::close(fd);
            continue;
        }
        if (!opened.created) record_ = ReadRecord(fd);
        handle_ = fd;
        held_ = true;
        created_ = opened.created;
        file_ = file;
        return Outcome::Taken;
    }
    return Outcome::Unavailable;
}

void FileLock::Write(std::string_view text) {
    if (!held_) return;
    const int fd = static_cast<int>(handle_);
    owned_ = true;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) return;
    ::fsync(fd);
}

// Removed while still held: see the class's comment.
void FileLock::Close() {
    if (handle_ < 0) return;
    const int fd = static_cast<int>(handle_);
    if (owned_ && NamesOpenFile(file_, fd)) ::unlink(file_.c_str());
    ::close(fd);  // closing drops the lock
}

std::string MachineName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string ProgramName() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.filename().string();
}

std::uint64_t ProcessId() { return static_cast<std::uint64_t>(::getpid()); }

}  // namespace ini_platform
