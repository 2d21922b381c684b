#include "config/platform/FileLock.h"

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

int OpenNoFollow(const std::filesystem::path& file, int access) {
    const int flags = access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    return access == O_RDWR ? ::open(file.c_str(), flags | O_CREAT, 0666) : ::open(file.c_str(), flags);
}

}  // namespace

FileLock::Outcome FileLock::TryTake(const std::filesystem::path& file) {
    Release();
    bool writable = true;
    int fd = OpenNoFollow(file, O_RDWR);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        // Someone else's lock file: we cannot lock it, but we can see whether it is held.
        writable = false;
        fd = OpenNoFollow(file, O_RDONLY);
    }
    if (fd < 0) return Outcome::Unavailable;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Outcome::Unavailable;
    }
    if (!writable) {
        struct flock probe = Range(F_WRLCK);
        const bool held = ::fcntl(fd, kGetLock, &probe) == 0 && probe.l_type != F_UNLCK;
        ::close(fd);
        return held ? Outcome::HeldByAnother : Outcome::Unavailable;
    }
    struct flock range = Range(F_WRLCK);
    if (::fcntl(fd, kSetLock, &range) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EAGAIN || error == EACCES ? Outcome::HeldByAnother : Outcome::Unavailable;
    }
    handle_ = fd;
    held_ = true;
    return Outcome::Taken;
}

void FileLock::Write(std::string_view text) {
    if (!held_) return;
    const int fd = static_cast<int>(handle_);
    if (::ftruncate(fd, 0) != 0) return;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
}

void FileLock::Release() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));  // closing drops the lock
    handle_ = -1;
    held_ = false;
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
