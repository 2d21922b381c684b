#include "config/FolderCheck.h"

#include <filesystem>
#include <system_error>

#include "config/ModemConfig.h"
#include "ini/Utf8Path.h"

namespace {

// Only the trailing separators go: the leading ones are what make a path
// absolute ("/srv/orvek") or a network share ("\\server\share"). The first
// character is never removed, so a root stays a root.
std::string StripTrailingSeparators(std::string_view typed) {
    while (typed.size() > 1 && IsPathSeparator(typed.back())) typed.remove_suffix(1);
    return std::string(typed);
}

bool IsSeparatorsOnly(std::string_view text) {
    for (char c : text) {
        if (!IsPathSeparator(c)) return false;
    }
    return true;
}

// A symlink counts by what it points to; a folder of that name does not count.
bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

FolderCheck ValidateServerFolder(std::string_view typed) {
    FolderCheck check;
    check.folder = StripTrailingSeparators(typed);
    // An empty text would put the files in the current directory or a drive's
    // root without the user having named either; such a text is no server folder.
    if (IsSeparatorsOnly(check.folder)) return check;
    const std::filesystem::path folder = PathFromUtf8(check.folder);
    check.isServerFolder = IsFile(ModemFilePath(folder)) && IsFile(ChannelFilePath(folder));
    return check;
}
