/*
 * Gives a test running as root a tmpfs of limited size under the temp folder, which Fill uses up
 * and the destructor takes away again; when it can't be mounted, Mounted() stays false and callers
 * have to check that first.
 */
#ifndef _WIN32
#include "SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

SmallFileSystem::SmallFileSystem(std::uint64_t bytes) {
    if (::geteuid() != 0) return;
    std::random_device seed;
    path_ = fs::temp_directory_path() / ("orvek-small-fs-" + std::to_string(seed()));
    std::error_code ec;
    if (!fs::create_directory(path_, ec)) return;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    if (path_.empty()) return;
    // Detach before the remove below, since a mount point can't be deleted; MNT_DETACH works even
    // while something in it is still open.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove(path_, ec);
}

std::uint64_t SmallFileSystem::Fill(const fs::path& filler) const {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "open filler");
    const std::string block(4096, 'x');
    std::uint64_t written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        // Running out of space is the expected way out: the failed write ends the loop.
        if (n <= 0) break;
        written += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    return written;
}
#endif
