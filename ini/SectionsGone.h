#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "ini/IniError.h"

// A flush refused because the file has stayed, for longer than a writer pauses
// between its steps, without sections it held when this program read it: another
// program removed them. Unlike a file being rewritten, it will not become whole by
// waiting; what the program holds was read from the file as it was.
class SectionsGone : public IniError {
public:
    SectionsGone(const std::filesystem::path& file, std::vector<std::string> sections);

    const std::filesystem::path& File() const { return file_; }
    // The names (UTF-8) as the file spelled them, in the order it held them.
    const std::vector<std::string>& Sections() const { return sections_; }

private:
    std::filesystem::path file_;
    std::vector<std::string> sections_;
};
