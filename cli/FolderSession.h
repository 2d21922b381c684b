#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "config/FolderLock.h"
#include "config/FolderSnapshot.h"
#include "config/ModemList.h"

struct Arguments;

// The server folder a command works on, and the one place that loads its modems
// and saves them: every write goes through SaveModems, under the folder's lock.
class FolderSession {
public:
    // The window's folder check on --folder (or the current directory). Throws
    // CliError(Exit::NoFolder) with the window's message when it fails.
    explicit FolderSession(const Arguments& args);

    const std::filesystem::path& Folder() const { return folder_; }

    // The modems as the window loads them. Throws CliError(Exit::NoFolder) when a
    // file cannot be read.
    ModemList Load();
    // The sections of the modem file, bound or not.
    std::vector<std::string> ModemSections() const;

    // Takes the folder's lock for as long as this lives. Throws CliError(Exit::Refused)
    // naming the holder when another editor holds it, unless told to go on.
    void Lock(bool ignoreHolder);

    // Writes the list with every check of the window's save. Throws
    // CliError(Exit::Refused) with the window's sentence when it refuses, and when
    // entries share a port unless that is allowed.
    void Save(const ModemList& list, bool allowSharedPort);

private:
    std::filesystem::path folder_;
    std::string shown_;  // the folder as the user reads it
    FolderLock lock_;
    FolderSnapshot seen_;  // what the last load found, which the save holds the files to
};
