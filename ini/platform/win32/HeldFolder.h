#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ini/platform/win32/Win32Handle.h"

namespace ini_platform {

// The path the system gives an open file or folder ("\\?\C:\...", "\\?\UNC\..."):
// with every reparse point on the way resolved. Throws std::system_error.
std::wstring FinalPathOf(HANDLE h);

// The folder a save works in, resolved once: opened through whatever reparse points
// lead to it, named from then on by the path the system gives that handle (which
// holds no reparse point), and held, with every folder above it, open without
// sharing their deletion from the first check to the replacement. While held none of
// them can be renamed, deleted or swapped for a junction, so every name under Path()
// leads into this very folder. Throws std::system_error.
class HeldFolder {
public:
    explicit HeldFolder(const std::filesystem::path& folder);
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // `name` in the folder, by its resolved path ("\\?\C:\...").
    std::filesystem::path PathOf(const std::filesystem::path& name) const;

    // Throws unless the resolved path still leads to the folder held (same volume,
    // same file index, no reparse point in its place): for a file system that does
    // not keep the share modes, checked again right before each replacement.
    void ExpectStillThere() const;

    // Throws unless `file` (a path as the links of a file resolve) lies in this folder.
    void ExpectHolds(const std::filesystem::path& file) const;

private:
    void HoldFoldersAbove();
    bool IsAt(const std::wstring& path) const;

    Win32Handle folder_;
    std::wstring path_;
    DWORD volume_ = 0;
    std::uint64_t index_ = 0;
    std::vector<std::unique_ptr<Win32Handle>> above_;
};

}  // namespace ini_platform
