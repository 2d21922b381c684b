#pragma once
#include <filesystem>
#include <string>

#include "SmallServerFiles.h"
#include "config/FolderSnapshot.h"
#include "config/ModemList.h"
#include "config/SaveRefusal.h"

// The reliability suite's edit of the small server folder: a new CmdInit, which
// changes a line of the modem file, and RingCount 3, a line of the channel file;
// both files grow.
namespace small_server {

inline std::string ModemsBefore() { return Modems(); }
inline std::string ChannelsBefore() { return Channels(); }
// The edit's CmdInit, unless a test needs the file to grow by more.
inline constexpr const char* kEditedCmdInit = "AT&F&C1&D2^M";
inline constexpr int kEditedRingCount = 3;

inline std::string ModemsAfter(const std::string& cmdInit = kEditedCmdInit) { return Modems(cmdInit); }
inline std::string ChannelsAfter() { return Channels(kEditedRingCount); }

// Writes the folder with its channel file moved to `target` and a link to it in its
// place.
void WriteWithChannelFileLinkedTo(const std::filesystem::path& folder, const std::filesystem::path& target);
// Loads the folder and makes the edit; the list then holds exactly Edited(), and
// `seen` what the load found.
ModemList LoadAndEdit(const std::filesystem::path& folder, FolderSnapshot& seen,
                      const std::string& cmdInit = kEditedCmdInit);
ModemList Edited(const std::string& cmdInit = kEditedCmdInit);

}  // namespace small_server

// What a save, holding the files to `seen`, reported: the IniError's message (for an
// entry it refused, the facts of the SaveRefusal), or "" when it succeeded.
std::string SaveMessage(ModemList& list, const std::filesystem::path& folder, FolderSnapshot& seen);
// The message of a SaveRefusal with these facts: entry, field, reason and what the
// reason is about.
std::string RefusalFacts(int entry, int field, RefusalReason reason, const std::string& subject = {},
                         int otherEntry = -1);
std::string UnableToWrite(const std::filesystem::path& file);
