#pragma once
#ifndef _WIN32
#include <filesystem>

// Ends this process with _exit(0) right after the `count`th fsync of `file` that
// succeeded, as a kill would end it once that much of a write had reached the disk.
// Only syncs of that very file count (compared by device and inode), so a save's
// other files, its temporary files and its lock do not move the count. Meant for a
// forked child: it stays armed for the rest of the process.
void EndAfterSyncsOf(const std::filesystem::path& file, int count);
#endif
