#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace ini_platform {

// A new file beside the one it will replace, readable by its owner only while it is
// written, and removed again unless it was renamed over its target.
class TempFile {
public:
    // Throws std::system_error (the folder's errno) when no file can be created.
    TempFile(const std::filesystem::path& folder, const std::filesystem::path& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(std::string_view bytes);
    // Owner and group as far as we may, then the permission bits.
    void TakeAttributesOf(const struct stat& original);
    void SetMode(mode_t mode);
    // Syncs, closes and renames the file over `target`.
    void Commit(const std::filesystem::path& target);

private:
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace ini_platform
