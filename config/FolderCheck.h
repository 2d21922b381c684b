#pragma once
#include <string>
#include <string_view>

struct FolderCheck {
    std::string folder;  // the typed text less its trailing separators
    bool isServerFolder = false;
};

// Normalises a typed folder text and tells whether both configuration files are
// in it as files.
FolderCheck ValidateServerFolder(std::string_view typed);
