/*
 * Puts together the paths of the two server files and the name of a port's channel section, purely
 * as text and without touching the disk.
 */
#include "config/ServerFiles.h"

#include "ini/Utf8Path.h"

namespace {

constexpr std::string_view kChannelSectionPrefix = "Channels\\Com";  // the server's own section name

}  // namespace

std::filesystem::path FileInFolder(const std::filesystem::path& folder, const char* name) {
    // An empty folder gives the bare name, and text.back() below needs at least one character.
    if (folder.empty()) return std::filesystem::path(name);
    std::filesystem::path::string_type text = folder.native();
    if (!IsPathSeparator(text.back())) text += std::filesystem::path::preferred_separator;
    return std::filesystem::path(text) += name;
}

std::filesystem::path ModemFilePath(const std::filesystem::path& folder) {
    return FileInFolder(folder, kModemFileName);
}

std::filesystem::path ChannelFilePath(const std::filesystem::path& folder) {
    return FileInFolder(folder, kChannelFileName);
}

std::string ChannelSectionName(std::string_view port) { return std::string(kChannelSectionPrefix) + std::string(port); }
