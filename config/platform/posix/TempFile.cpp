/*
 * Writes new contents to a uniquely named file in the given folder and puts it in place with a
 * rename, so the target's name leads to either the old file or the complete new one. The
 * constructor opens the descriptor that the writes and attribute changes share. Commit comes last,
 * since it gives that descriptor up. The destructor unlinks the file if Commit did not get as far
 * as the rename.
 */
#include "config/platform/posix/TempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

namespace ini_platform {
namespace {

[[noreturn]] void Fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

TempFile::TempFile(const std::filesystem::path& folder, const std::filesystem::path& name) {
    // mkstemp creates the file exclusively with mode 0600.
    std::string pattern = (folder / ("." + name.native() + ".XXXXXX")).native();
    // mkstemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkstemp(buffer.data());
    if (fd_ < 0) Fail("mkstemp");
    path_.assign(buffer.data());
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
}

void TempFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TempFile::TakeAttributesOf(const struct stat& original) {
    // Keeping the owner needs privileges we usually lack; the group often works.
    if (::fchown(fd_, original.st_uid, original.st_gid) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), original.st_gid);
    }
    // The mode comes after the ownership change, because fchown may clear the set-user-ID and
    // set-group-ID bits.
    SetMode(original.st_mode & 07777);
}

void TempFile::SetMode(mode_t mode) {
    if (::fchmod(fd_, mode) != 0) Fail("fchmod");
}

void TempFile::Commit(const std::filesystem::path& target) {
    // Syncing before the rename keeps the target's name from moving to data that has not reached
    // the disk.
    if (::fsync(fd_) != 0) Fail("fsync");
    const int fd = fd_;
    // Cleared before close, so that the destructor does not close the same number again if close
    // reports an error.
    fd_ = -1;
    if (::close(fd) != 0) Fail("close");
    if (::rename(path_.c_str(), target.c_str()) != 0) Fail("rename");
    committed_ = true;
}

}  // namespace ini_platform
