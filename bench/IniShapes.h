#pragma once
#include <filesystem>
#include <string>
#include <vector>

// One INI file of about a given size, as a large server keeps it: [Modem N] and
// [Channels\ComN] sections of eight keys each, CRLF, Windows-1251, in a fresh
// temporary folder that is removed again. Among them lie the sections a save
// writes, spread evenly through the file.
class ShapedIniFile {
public:
    static constexpr int kTargets = 32;
    static constexpr int kKeysPerSection = 8;

    explicit ShapedIniFile(std::size_t bytes);
    ~ShapedIniFile();
    ShapedIniFile(const ShapedIniFile&) = delete;
    ShapedIniFile& operator=(const ShapedIniFile&) = delete;

    const std::filesystem::path& Path() const { return file_; }
    const std::string& Bytes() const { return bytes_; }
    // The sections a save writes to, as UTF-8 names.
    const std::vector<std::string>& Targets() const { return targets_; }
    // The keys every section holds.
    static const std::vector<std::string>& Keys();

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::string bytes_;
    std::vector<std::string> targets_;
};
