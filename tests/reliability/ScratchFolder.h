#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "FileBytes.h"
#include "FolderNames.h"
#include "TempDir.h"

using ScratchFolder = TempDir;

// UTF-8 text as the server's files hold it: Windows-1251.
std::string InCodePage(std::string_view utf8);
