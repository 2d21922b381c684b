#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// Where the server keeps what this program edits: the two files of its folder, and
// the channel section of a port.
inline constexpr const char* kModemFileName = "Modems.ini";
inline constexpr const char* kChannelFileName = "OrvekS.ini";

// The file `name` in the folder, joined as text with one separator, not with
// operator/: on Windows "C:" / name would be relative to the drive's current
// directory, not the drive root.
std::filesystem::path FileInFolder(const std::filesystem::path& folder, const char* name);
std::filesystem::path ModemFilePath(const std::filesystem::path& folder);
std::filesystem::path ChannelFilePath(const std::filesystem::path& folder);

// The channel file's section for a modem on `port`: "Channels\\Com" and the port
// exactly as the entry holds it.
std::string ChannelSectionName(std::string_view port);
