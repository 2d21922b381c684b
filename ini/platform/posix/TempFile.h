#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "ini/Pieces.h"

namespace ini_platform {

// A new file beside the one it will replace, readable by its owner only while it is
// written, and removed again unless it was renamed over its target.
//
// Where the system allows, the file has no name until it is complete and synced
// (O_TMPFILE): a process killed while writing it leaves nothing behind. Otherwise,
// and in the instant between naming it and renaming it, a kill leaves a file named
// "." + target + ".~OrvekConfig-" + six letters or digits + ".tmp"; while its writer lives it
// holds an flock on it, so RemoveStaleTempFiles can tell such a leftover from a file
// being written.
class TempFile {
public:
    // In the folder open as `folder` (which outlives this object), beside the file
    // `name` there. Throws std::system_error (the folder's errno) when no file can be
    // created. Every name below is one in that folder.
    TempFile(int folder, const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // The pieces one after another, in as few system calls as the system takes.
    void Write(const Pieces& bytes);
    // The owner, group, permission bits, extended attributes (ACLs among them) and
    // file flags (chattr +S, +d, +A and their kind) of `original`, the file open
    // as `originalFd`; false when any of them could not be taken. Called before Write.
    bool TakeAttributesOf(const struct stat& original, int originalFd);
    void SetMode(mode_t mode);
    void Sync();
    // Gives the file a name if it has none and renames it over `target`; with
    // `onlyIfAbsent`, only while nothing has that name (false, nothing changed, when
    // another program made it meanwhile).
    bool Commit(const std::string& target, bool onlyIfAbsent = false);
    // Swaps this file and `target` in one step where the file system can: then this
    // object's name holds the old file, which CheckReplaced may look at before
    // DropReplaced removes it or SwapBack puts it back. False, nothing changed, where
    // it cannot swap.
    bool Exchange(const std::string& target);
    // The name the replaced file has after Exchange.
    const std::string& ReplacedName() const { return path_; }
    void DropReplaced();
    void SwapBack(const std::string& target);

private:
    bool OpenUnnamed();
    void OpenNamed();
    void GiveName();
    void Release();

    int folder_;
    std::string prefix_;  // the name without its six random characters
    std::string path_;    // its name in the folder; empty while it has none
    int fd_ = -1;
    bool committed_ = false;
    bool exchanged_ = false;
};

// Removes the temporary files of `name` in the folder open as `folder` that a killed writer left: those
// named like ours that no process holds. Best effort: what cannot be removed stays.
void RemoveStaleTempFiles(int folder, const std::string& name);

}  // namespace ini_platform
