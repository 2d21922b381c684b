#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// What a FileLock asks of the system, one function a step (posix/ and win32/
// FileLock.cpp); the order of the steps, and when to start again, is
// FileLock::TryTake's, the same everywhere.
namespace ini_platform::lock_calls {

enum class Opened { File, Gone, Refused };

struct OpenResult {
    Opened what = Opened::Refused;
    std::intptr_t handle = -1;
    bool created = false;
    // False for someone else's lock file that we may only read: where locks need
    // write access, we can still see whether it is held.
    bool writable = true;
};

// The file, made afresh when missing (only a file we made is ours from the start),
// never through a link, only a regular file with one name. Gone: removed by its
// holder while we opened it.
OpenResult OpenLockFile(const std::filesystem::path& file);

enum class Locked { Yes, HeldByAnother, Failed };

// Takes the lock's byte without waiting.
Locked LockByte(const OpenResult& opened);

// Whether `file` still names the file `handle` has locked: a holder that was leaving
// may have removed it before we locked it.
bool StillNamed(const std::filesystem::path& file, std::intptr_t handle);

// The start of the file's text, at most FileLock::kMaxRecordSize + 1 bytes.
std::string ReadRecord(std::intptr_t handle);

void CloseFile(std::intptr_t handle);

// Before opening again a file that was found gone.
void PauseAfterGone();

}  // namespace ini_platform::lock_calls
