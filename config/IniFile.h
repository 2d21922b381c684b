#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/IniError.h"

// An INI file read and written with the semantics of the Windows private-profile
// functions, keeping every line it does not write byte-identical. The rules are
// stated at the top of IniFile.cpp.
class IniFile {
public:
    explicit IniFile(std::filesystem::path file);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::filesystem::path& FileName() const;

    std::vector<std::string> ReadSections() const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void UpdateFile();

private:
    struct Impl;
    Impl* impl_;
};
