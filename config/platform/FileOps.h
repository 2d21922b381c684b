#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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
std::int64_t MonotonicMilliseconds();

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
