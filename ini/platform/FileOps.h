#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ini/Pieces.h"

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

// How long ago the system last recorded a change of the file (POSIX: its status
// change time, which no program can set; Windows: its last write time). Negative
// when that time lies ahead of our clock (a file server's clock, say).
std::chrono::nanoseconds SinceChange(const FileStatus& status);

// What a replacement is made from: the file as read, and whether that state is the
// one this program itself put there last (then no other program is in the middle of
// writing it, and it need not have rested).
struct Basis {
    FileStatus status;
    std::string_view bytes;
    bool ours = false;
};

// Another program's write in progress may be done in a moment: `attempt` is tried
// again after growing pauses (2, 4, 8, 16, 32 ms) until it succeeds; it is told
// which try is the last. The one retry policy of the INI layer.
void RetryWithPauses(const std::function<bool(bool lastAttempt)>& attempt);

// Whether a state of the file may be trusted as finished: a writer may be between
// two steps of its rewrite until the file has not changed for kQuietTime (plus one
// tick of a coarse file system clock).
inline constexpr std::chrono::milliseconds kQuietTime{10};
inline constexpr std::chrono::milliseconds kClockTick{5};
bool HasRested(const FileStatus& status);

// Makes `bytes` the file's contents so that a reader sees either the old or the new
// contents, never a mix: a temporary file next to the target (the target of a
// symbolic link), synced, given the old file's permissions, owner, group,
// extended attributes and file flags (chattr), renamed over it. The bytes are written in place instead when
// the folder refuses new files, or when the new file could not be given the old
// one's owner, group, attributes or flags (the file then keeps them, and its identity).
// After the slow work (the new file written and synced), immediately before it
// replaces anything, it reads the file again and checks that it still holds the
// basis's bytes (a rewrite with those same bytes will do) and has rested (see
// HasRested; it waits out the rest of that time); on POSIX it takes a read lease
// before that look where it may (refused while another program has the file open
// for writing), then swaps the files atomically and checks that what it took out is
// still what it checked and that nobody opened it for writing meanwhile (its bytes
// are compared again only where no lease was held), swapping back when not; on
// Windows it keeps the replaced file as ReplaceFileW's backup and makes the same check
// on that, through a handle that shares no writing, putting the backup back when not.
// Otherwise it throws ChangedMeanwhile, the file as the other program left it. A
// read-only or non-regular file is refused. On failure the file is as it was and no
// temporary file is left. Returns the status of the file it put in place.
FileStatus ReplaceContents(const std::filesystem::path& file, const Pieces& bytes, const Basis& basis);

// Shared by the systems' own parts.

// The system's read call on an open file: reads at most `length` bytes into `into`,
// `offset` bytes into the file (where the last call stopped), and returns how many,
// 0 at the end. Throws std::system_error.
using ReadCall = std::function<std::size_t(char* into, std::size_t length, std::uint64_t offset)>;

// Asks the system to back a big buffer (`size` bytes at `buffer`) with large pages
// where it can: filling a fresh 100 MB buffer otherwise spends most of its time on
// the faults of its small pages. Changes nothing of what the buffer holds.
void PreferLargePages(char* buffer, std::size_t size);

// The file's bytes from its start through `read`, but never more than `limit` + 1
// whatever its size says (`expected`) or however it grows while it is read.
std::string ReadAll(const ReadCall& read, std::uint64_t expected, std::uint64_t limit);

// Whether the file read through `read` from its start holds exactly `expected`:
// compared a piece at a time, so that checking a file costs no copy of it.
bool HoldsExactly(const ReadCall& read, std::string_view expected);

// A look at a file: its status, and whether it holds the bytes looked for.
struct FileLook {
    FileStatus status;
    bool holds = false;
};

// Looks at the file through `look` (given the bytes to look for) until it holds
// `basis.bytes` and has rested; returns its status then. ChangedMeanwhile when it
// holds other bytes, or keeps changing its status while holding them.
FileStatus ExpectSettled(const std::function<FileLook(std::string_view expected)>& look, const Basis& basis);

// Filler that reads as nothing: blanks, after a line break when the text does not
// end with one (blanks at the end of a key line would be trimmed anyway).
std::string Filler(std::string_view text, std::size_t length);

// The smallest range an in-place write of `now` over `old` must write: from the
// first byte that differs to the last one (to the end when the sizes differ).
struct Difference {
    std::size_t from = 0;
    std::size_t to = 0;  // in `now`
};
Difference DifferenceOf(std::string_view old, std::string_view now);

}  // namespace ini_platform
