#include "ini/platform/FileLock.h"

#include "ini/platform/LockFileCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace ini_platform {
namespace {

constexpr off_t kLockOffset = 0x40000000;  // 1 GiB: past any text, within 32-bit offsets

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

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `file` still names what `fd` has open.
bool NamesOpenFile(const std::filesystem::path& file, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(file.c_str(), &named) == 0 && SameFile(opened, named);
}

// `transfer` (pread or pwrite) from the file's start until `size` bytes are done,
// the file ends or the call fails: how many bytes were done.
template <class Transfer, class Byte>
std::size_t WholeAt(Transfer transfer, int fd, Byte* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(fd, data + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// The record is for other editors to read, on this machine or, through a file
// server, on another; a record that outlived a crash would name a holder that is
// gone anyway. So it is handed on to the disk or the server at once, without
// waiting until it is there: a file server's other clients see it, and the start
// is spared waiting for the disk (one journal commit, several milliseconds and
// far more on a busy disk). Where there is no such call, it is waited for.
void StartWritingOut(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
    if (::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0) return;
#endif
    ::fsync(fd);
}

}  // namespace

namespace lock_calls {

OpenResult OpenLockFile(const std::filesystem::path& file) {
    OpenResult result;
    int fd = Open(file, O_RDWR | O_CREAT | O_EXCL);
    result.created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = Open(file, O_RDWR);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // Someone else's lock file: we cannot lock it, but we can see whether it is held.
        result.writable = false;
        fd = Open(file, O_RDONLY);
    }
    if (fd < 0) {
        // Missing after all: removed by its holder between our opens (or a folder
        // that takes no new file, which the next rounds find again).
        result.what = errno == ENOENT ? Opened::Gone : Opened::Refused;
        return result;
    }
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        // No name left: removed by its holder after we opened it.
        result.what = known && S_ISREG(st.st_mode) && st.st_nlink == 0 ? Opened::Gone : Opened::Refused;
        ::close(fd);
        return result;
    }
    result.what = Opened::File;
    result.handle = fd;
    return result;
}

Locked LockByte(const OpenResult& opened) {
    const int fd = static_cast<int>(opened.handle);
    if (!opened.writable) {
        struct flock probe = Range(F_WRLCK);
        const bool held = ::fcntl(fd, kGetLock, &probe) == 0 && probe.l_type != F_UNLCK;
        return held ? Locked::HeldByAnother : Locked::Failed;
    }
    struct flock range = Range(F_WRLCK);
    if (::fcntl(fd, kSetLock, &range) == 0) return Locked::Yes;
    return errno == EAGAIN || errno == EACCES ? Locked::HeldByAnother : Locked::Failed;
}

bool StillNamed(const std::filesystem::path& file, std::intptr_t handle) {
    return NamesOpenFile(file, static_cast<int>(handle));
}

std::string ReadRecord(std::intptr_t handle) {
    const int fd = static_cast<int>(handle);
    std::string text(FileLock::kMaxRecordSize + 1, '\0');
    text.resize(WholeAt(::pread, fd, text.data(), text.size()));
    return text;
}

void CloseFile(std::intptr_t handle) { ::close(static_cast<int>(handle)); }

// A removed file's name is gone at once: the next open makes a new one.
void PauseAfterGone() {}

}  // namespace lock_calls

void FileLock::Write(std::string_view text) {
    if (!held_) return;
    const int fd = static_cast<int>(handle_);
    owned_ = true;
    if (WholeAt(::pwrite, fd, text.data(), text.size()) != text.size()) return;
    if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) return;
    StartWritingOut(fd);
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
