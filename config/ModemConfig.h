#pragma once
#include <filesystem>
#include <string>

#include "config/ModemList.h"

inline constexpr const char* kModemFileName = "Modems.ini";
inline constexpr const char* kChannelFileName = "OrvekS.ini";

std::filesystem::path ModemFilePath(const std::filesystem::path& folder);
std::filesystem::path ChannelFilePath(const std::filesystem::path& folder);

// Appends every modem that a channel section of the folder's channel file names,
// in modem-file order; selects position 0 when the list is not empty. Throws
// IniError, leaving the list as it was, when a file exists but cannot be read or is
// in an encoding the save does not write; a missing file has no sections.
void LoadModems(ModemList& list, const std::filesystem::path& folder);

// Writes every entry, in list order, into both files, flushing each file after each
// entry; removes nothing. Throws IniError when a write is refused. A refusal that
// can be foreseen (a file that cannot be read or replaced, a link planted by another
// user) comes before anything is written; when one comes later, the entries before
// the failing one are on disk.
void SaveModems(ModemList& list, const std::filesystem::path& folder);

// The first of the folder's two files that is, or goes through, a link that another
// user made to a file that user does not own: a save would refuse to write through
// it. Empty when neither is.
std::filesystem::path ForeignLinkIn(const std::filesystem::path& folder);

// The message a save into the folder would be refused with because of such a link;
// empty when there is none.
std::string ForeignLinkNotice(const std::filesystem::path& folder);
