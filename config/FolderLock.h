#pragma once
#include <filesystem>

#include "config/FolderHolder.h"
#include "ini/platform/FileLock.h"

inline constexpr const char* kLockFileName = "OrvekConfig.lock";

// One editor per server folder. The lock is a byte-range lock on a file beside the
// two server files, which also names the machine, program and process holding it;
// it is held while this object lives and dropped by the system when the process
// ends, a crash included. The file goes with a lock that is released (a normal
// exit); a holder killed outright may leave it, and the next editor reuses it.
class FolderLock {
public:
    using Outcome = ini_platform::FileLock::Outcome;

    // Takes the folder's lock unless another editor holds it; on HeldByAnother,
    // Holder() says who. Unavailable: the folder has no lock to take (a folder we
    // may not write, a lock file we may not write that nobody holds, one that is a
    // link, a second name of another file or no file), which does not stop the work
    // but means that a second editor will not be warned. A file of the lock's name
    // that holds something other than a record is locked but left as it is. A lock
    // held before is dropped first.
    Outcome Take(const std::filesystem::path& folder);
    const FolderHolder& Holder() const { return holder_; }
    bool Held() const { return lock_.Held(); }
    void Release() { lock_.Release(); }

    // This process as a holder.
    static FolderHolder ThisProcess();
    // The lock file's text and back.
    static std::string Describe(const FolderHolder& holder);
    static FolderHolder Parse(std::string_view text);

private:
    ini_platform::FileLock lock_;
    FolderHolder holder_;
};
