#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#ifndef _WIN32
#include <time.h>
#endif

// The few file operations the INI layer needs from the system. Failures are
// std::system_error; the INI layer turns them into the message the user sees.
namespace ini_platform {

// Enough of a file's identity to notice that someone changed it: any edit changes
// the size, a time stamp or (when another program replaces it) the file itself.
struct FileStatus {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::uint64_t device = 0;
    std::uint64_t identity = 0;

    bool operator==(const FileStatus&) const = default;
};

struct FileContents {
    FileStatus status;  // taken before the bytes were read
    std::string bytes;
};

// A clock that never goes back, in milliseconds; cheap to read, and as coarse as
// the system's tick.
#ifdef _WIN32
std::int64_t MonotonicMilliseconds();
#else
// Inline: a load reads it once for every key it reads.
inline std::int64_t MonotonicMilliseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
    constexpr clockid_t kClock = CLOCK_MONOTONIC_COARSE;  // no more than a memory read
#else
    constexpr clockid_t kClock = CLOCK_MONOTONIC;
#endif
    struct timespec now {};
    ::clock_gettime(kClock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}
#endif

// Follows symbolic links; `exists` is false when there is nothing to stat.
FileStatus StatusOf(const std::filesystem::path& file);

// The whole file. A file or folder that does not exist gives `exists == false` and
// no bytes; a file that exists but cannot be read, or is not a regular file, throws.
FileContents ReadWhole(const std::filesystem::path& file);

// Makes `bytes` the file's contents so that a reader sees either the old or the new
// contents, never a mix: a temporary file next to the target (the target of a
// symbolic link), synced, given the old file's permissions and owner, renamed over
// it. Only when the folder refuses new files but the file itself is writable are the
// bytes written in place. A read-only or non-regular file is refused. On failure the
// file is as it was and no temporary file is left.
void ReplaceContents(const std::filesystem::path& file, std::string_view bytes);

}  // namespace ini_platform
