#pragma once
#include <string>

// The section names a file held when this program last read or wrote it. A file
// that lacks one of them is in the middle of being rewritten by another program, or
// had the section removed on purpose; either way it is not what the program read,
// and a flush does not replace it (see IniFile::UpdateFile). A value that a load
// takes from its IniFile objects and gives to those of the next save, so that the
// save holds the file to what the load found.
class SeenSections {
public:
    bool Empty() const { return joined_.empty(); }
    bool operator==(const SeenSections&) const = default;

private:
    friend class IniFile;
    // The names as the file spells them (bytes), each ended by a LF, which no name
    // can hold.
    std::string joined_;
    // Whether the file then ended in a line break: one that now stops inside a line
    // is being written.
    bool endedInALineBreak_ = false;
};
