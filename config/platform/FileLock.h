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
class FileLock {
public:
    enum class Outcome { Taken, HeldByAnother, Unavailable };

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens `file`, creating it when it is missing but never through a link, and
    // takes the lock without waiting. Unavailable: the file cannot be opened or is no
    // regular file, or it can be opened but not locked (the lock is then not ours
    // and nobody else's either, as far as we can tell).
    Outcome TryTake(const std::filesystem::path& file);
    // Makes `text` the file's contents, while held; best effort.
    void Write(std::string_view text);
    void Release();
    bool Held() const { return held_; }

private:
    std::intptr_t handle_ = -1;
    bool held_ = false;
};

// What a holder says about itself.
std::string MachineName();
std::string ProgramName();
std::uint64_t ProcessId();

}  // namespace ini_platform
