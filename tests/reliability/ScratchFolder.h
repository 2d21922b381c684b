#pragma once
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// A fresh folder for one test, removed with all it holds (read-only parts too).
class ScratchFolder {
public:
    ScratchFolder();
    // Inside `parent`, e.g. on a file system a test mounted.
    explicit ScratchFolder(const std::filesystem::path& parent);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Whole files as bytes, so that every comparison is byte for byte.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes);
// The names in a folder, hidden ones included.
std::set<std::string> NamesIn(const std::filesystem::path& folder);
// UTF-8 text as the server's files hold it: Windows-1251.
std::string InCodePage(std::string_view utf8);
