#pragma once
#include "ini/SeenSections.h"

// What this program last read or wrote of a server folder: the sections each of its
// two files held. A load returns it and the window keeps it with the folder; a save
// takes it, refuses a file that lacks one of its sections (another program is
// rewriting the file, or removed the section), and leaves in it what its flushes
// found, so that the next save holds the files to what this one left.
struct FolderSnapshot {
    SeenSections modems;
    SeenSections channels;
    bool operator==(const FolderSnapshot&) const = default;
};
