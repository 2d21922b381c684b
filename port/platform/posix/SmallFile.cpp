/*
 * Opens a path, checks through the open descriptor that it is a regular file, and reads until end
 * of file or until limit + 1 bytes are in.
 */
#include "port/platform/posix/SmallFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t limit) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Checked on the descriptor, not the path, so the file tested is the file read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Files of /proc and /sys say size 0 and still have text: read until the end.
    std::string text(limit + 1, '\0');
    std::size_t used = 0;
    bool failed = false;
    while (used < text.size()) {
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failed) return std::nullopt;
    // Drops the unused zero filler; an empty file gives an empty string, not nullopt.
    text.resize(used);
    return text;
}
