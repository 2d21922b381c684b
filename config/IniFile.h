#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/IniError.h"

// An INI file read and written with the semantics of the Windows private-profile
// functions, keeping every line it does not write byte-identical. The file's rules
// are stated at the top of IniFile.cpp, its syntax at the top of IniDocument.cpp.
//
// Reads see the file as it is on disk now. WriteString changes this object's view at
// once; UpdateFile puts the pending writes on disk, atomically, on top of whatever
// the file holds by then. When UpdateFile fails the pending writes are kept, so a
// later UpdateFile can still write them; the destructor writes nothing.
class IniFile {
public:
    explicit IniFile(std::filesystem::path file);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::filesystem::path& FileName() const;

    // Section names as the file spells them, in file order. None with an empty name:
    // as for the Windows functions, section "" is the lines above the first header.
    std::vector<std::string> ReadSections() const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Throws IniError, and changes nothing, for text the file cannot hold and for an
    // empty section name.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Throws IniError("Unable to write to <file>") when the system refuses the write;
    // the file is then as it was.
    void UpdateFile();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
