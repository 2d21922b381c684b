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
    // the file is then as it was. Refuses too, writing nothing, when the file keeps
    // changing under the flush, or lacks sections this object saw in it before: another
    // program is then in the middle of writing it.
    void UpdateFile();

    // Throws IniError naming the file and the reason when the file exists but could
    // not be read, or is UTF-16 text, which the writes here would corrupt. Reads of
    // such a file give defaults, as for the Windows functions.
    void CheckReadable() const;
    // Throws the IniError a flush would throw for what can be seen before writing:
    // the file cannot be read, or neither replaced nor written in place, or it is a
    // link planted by another user (see ForeignLinkRefusal). Writes nothing.
    void CheckWritable() const;
    // The message a flush would be refused with because the file is, or goes
    // through, a link that another user made to a file that user does not own;
    // empty when it is no such link. Reading through it is allowed.
    std::string ForeignLinkRefusal() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
