#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ini_platform {

// An exclusive lock on one byte range of a file, held while this object lives: the
// system drops it when the process ends however it ends, so a crashed holder leaves
// nothing held. Byte-range locks are what network file systems (SMB, NFS) pass on
// to the server, so instances on different machines see each other's locks. The
// range lies far past the file's text, so that the text can be read while it is
// held (Windows enforces byte-range locks).
//
// A lock file whose record this lock wrote is removed when the lock is released,
// while it is still held: a taker that opened the file just before checks, once it
// holds the lock, that the name still leads to the file it locked, and starts again
// otherwise, so two takers never hold two files of one name. A holder killed
// outright may leave the file; the next taker reuses it.
class FileLock {
public:
    enum class Outcome { Taken, HeldByAnother, Unavailable };

    // The most of a file's text that a lock reads: a record is a few short lines.
    static constexpr std::size_t kMaxRecordSize = 4096;

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens `file`, creating it when it is missing, and takes the lock without
    // waiting. Never through a link, never a file that is not a regular file or has
    // more than one name (a hard link to another file): those are Unavailable, as is
    // a file that can be opened but not locked (the lock is then not ours and
    // nobody else's either, as far as we can tell).
    Outcome TryTake(const std::filesystem::path& file);
    // Whether TryTake made the file.
    bool Created() const { return created_; }
    // The start of the file's text as TryTake found it, at most kMaxRecordSize + 1
    // bytes (so that a longer file shows as such): the holder's record on
    // HeldByAnother, what an earlier holder left on Taken.
    const std::string& Record() const { return record_; }
    // Makes `text` the file's contents, while held; best effort. The file is then
    // this lock's own and goes when it is released. Only for a file the caller
    // knows to be a lock file: it is cut to `text`.
    void Write(std::string_view text);
    void Release();
    bool Held() const { return held_; }

private:
    void Close();

    std::intptr_t handle_ = -1;
    // Windows: a second handle to the same file, opened delete-on-close once the
    // file is ours, so that the file goes with the last of our handles.
    std::intptr_t removal_ = -1;
    bool held_ = false;
    bool created_ = false;
    bool owned_ = false;
    std::filesystem::path file_;
    std::string record_;
};

// What a holder says about itself.
std::string MachineName();
std::string ProgramName();
std::uint64_t ProcessId();

}  // namespace ini_platform
