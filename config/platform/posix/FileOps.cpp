#include "config/platform/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <system_error>

#include "config/platform/posix/Descriptor.h"
#include "config/platform/posix/FreeSpaceForTesting.h"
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

std::string ReadFrom(int fd, std::size_t expected) {
    std::string bytes;
    bytes.resize(expected + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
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

bool WriteAt(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Where a symbolic link (or a chain of them) finally points; the file itself when
// it is no link. The link stays a link because we write its target.
fs::path ResolveLinks(fs::path file) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
        fs::path next = fs::read_symlink(file, ec);
        if (ec) throw std::system_error(ec, "readlink");
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    Fail(ELOOP, "readlink");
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

// Not atomic, so it is kept for a folder that refuses new files; on failure it puts
// the old bytes back.
void WriteInPlace(const fs::path& target, std::string_view bytes) {
    Descriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC));
    if (file.Get() < 0) Fail(errno, "open");
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) Fail(errno, "fstat");
    const std::string old = ReadFrom(file.Get(), static_cast<std::size_t>(st.st_size));
    if (bytes.size() > old.size()) {
        if (!ClaimFreeSpaceForTesting(bytes.size() - old.size())) Fail(errno, "fallocate");
        // Claim the space first so that a full disk fails before anything is changed.
        const int error = ::posix_fallocate(file.Get(), static_cast<off_t>(old.size()),
                                            static_cast<off_t>(bytes.size() - old.size()));
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            [[maybe_unused]] const int truncated = ::ftruncate(file.Get(), static_cast<off_t>(old.size()));
            Fail(error, "fallocate");
        }
    }
    if (!WriteAt(file.Get(), bytes) || ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0 ||
        ::fsync(file.Get()) != 0) {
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

bool FolderRefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// The rename reaches the disk only with the folder. Some file systems cannot sync a
// folder; the file is already replaced then, so that is no reason to report failure.
void SyncFolder(const fs::path& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
}

void ReplaceAtomically(const fs::path& target, TempFile& temp, std::string_view bytes,
                       const struct stat* original) {
    temp.Write(bytes);
    if (original) {
        temp.TakeAttributesOf(*original);
    } else {
        temp.SetMode(0666 & ~CurrentUmask());
    }
    temp.Commit(target);
    SyncFolder(FolderOf(target));
}

}  // namespace

FileStatus StatusOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return ToStatus(st);
}

FileContents ReadWhole(const fs::path& file) {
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
    contents.bytes = ReadFrom(fd.Get(), static_cast<std::size_t>(st.st_size));
    return contents;
}

void ReplaceContents(const fs::path& file, std::string_view bytes) {
    const fs::path target = ResolveLinks(file);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) Fail(errno, "stat");
    if (exists && !S_ISREG(st.st_mode)) Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "stat");
    // A rename would replace a read-only file as easily as any other; Windows refuses.
    if (exists && IsReadOnly(target, st)) Fail(EACCES, "access");
    RemoveStaleTempFiles(FolderOf(target), target.filename());
    std::optional<TempFile> temp;
    try {
        temp.emplace(FolderOf(target), target.filename());
    } catch (const std::system_error& e) {
        if (!exists || !FolderRefusesNewFiles(e.code().value())) throw;
        WriteInPlace(target, bytes);
        return;
    }
    ReplaceAtomically(target, *temp, bytes, exists ? &st : nullptr);
}

}  // namespace ini_platform
