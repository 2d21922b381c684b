#pragma once
#include <filesystem>
#include <string>

#include "config/ModemList.h"
#include "config/SaveRefusal.h"

// A server folder with one bound modem and one unbound one, Windows-1251 with CRLF,
// a comment and a key spelled with blanks, and one edit of the modem that changes a
// line in each file and makes both longer.
namespace small_server {

std::string ModemsBefore();
std::string ChannelsBefore();
// The edit's CmdInit, unless a test needs the file to grow by more.
inline constexpr const char* kEditedCmdInit = "AT&F&C1&D2^M";

std::string ModemsAfter(const std::string& cmdInit = kEditedCmdInit);
std::string ChannelsAfter();

void WriteTo(const std::filesystem::path& folder);
// Writes the folder with its channel file moved to `target` and a link to it in its
// place.
void WriteWithChannelFileLinkedTo(const std::filesystem::path& folder, const std::filesystem::path& target);
// Loads the folder and makes the edit; the list then holds exactly Edited().
ModemList LoadAndEdit(const std::filesystem::path& folder, const std::string& cmdInit = kEditedCmdInit);
ModemList Edited(const std::string& cmdInit = kEditedCmdInit);

}  // namespace small_server

// What a save reported: the IniError's message (for an entry it refused, the
// facts of the SaveRefusal), or "" when it succeeded.
std::string SaveMessage(ModemList& list, const std::filesystem::path& folder);
// The message of a SaveRefusal with these facts: entry, field, reason and what the
// reason is about.
std::string RefusalFacts(int entry, int field, RefusalReason reason, const std::string& subject = {},
                         int otherEntry = -1);
std::string UnableToWrite(const std::filesystem::path& file);
