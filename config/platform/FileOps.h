#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <stdexcept>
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

// Follows symbolic links; `exists` is false when there is nothing to stat.
FileStatus StatusOf(const std::filesystem::path& file);

// No file this program reads is larger; a larger one is refused, never read whole.
inline constexpr std::uint64_t kMaxReadSize = std::uint64_t{256} << 20;

// The whole file, but never more than `limit` + 1 bytes, whatever its size says or
// however it grows while it is read: more than `limit` bytes means a file too large.
// A file or folder that does not exist gives `exists == false` and no bytes; a file
// that exists but cannot be read, or is not a regular file, throws.
FileContents ReadWhole(const std::filesystem::path& file, std::uint64_t limit = kMaxReadSize);

// A link in the file's chain that another user made to a file that user does not
// own: following it for writing would lend that user our rights.
struct ForeignLink : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file changed between the read a flush is based on and the moment it would
// replace it.
struct ChangedMeanwhile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the file's links finally point (the file itself when it is no link). A link
// is followed only when it belongs to us, to the superuser, or to the owner of the
// file at the chain's end; otherwise ForeignLink. Where the owner of a link cannot
// be read it is followed.
std::filesystem::path ResolveLinksForWriting(const std::filesystem::path& file);

// Throws what ReplaceContents would throw for causes it can see before writing: a
// foreign link, a file that cannot be read or is read-only or not a regular file,
// a missing file in a folder that refuses new files. Writes nothing.
void CheckReplaceable(const std::filesystem::path& file);

// Makes `bytes` the file's contents so that a reader sees either the old or the new
// contents, never a mix: a temporary file next to the target (the target of a
// symbolic link), synced, given the old file's permissions, owner, group and
// extended attributes, renamed over it. The bytes are written in place instead when
// the folder refuses new files, or when the new file could not be given the old
// one's owner, group or attributes (the file then keeps them, and its identity).
// Just before it replaces anything it checks that the file is still the one
// `basis` describes, holding `basisBytes` (what the bytes were made from): a file
// rewritten meanwhile with those same bytes will do, after a few short looks when
// it is in the middle of being rewritten. Otherwise it throws ChangedMeanwhile,
// having written nothing. A read-only or non-regular file is
// refused. On failure the file is as it was and no temporary file is left.
void ReplaceContents(const std::filesystem::path& file, std::string_view bytes, const FileStatus& basis,
                     std::string_view basisBytes);

}  // namespace ini_platform
