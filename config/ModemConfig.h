#pragma once
#include <filesystem>

#include "config/ModemList.h"

inline constexpr const char* kModemFileName = "Modems.ini";
inline constexpr const char* kChannelFileName = "OrvekS.ini";

std::filesystem::path ModemFilePath(const std::filesystem::path& folder);
std::filesystem::path ChannelFilePath(const std::filesystem::path& folder);

// Appends every modem that a channel section of the folder's channel file names,
// in modem-file order; selects position 0 when the list is not empty.
void LoadModems(ModemList& list, const std::filesystem::path& folder);

// Writes every entry, in list order, into both files, flushing each file after each
// entry; removes nothing. Throws IniError when a write is refused; the entries
// before the failing one are then on disk.
void SaveModems(ModemList& list, const std::filesystem::path& folder);
