#pragma once
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "TempDir.h"

using ScratchFolder = TempDir;

// Whole files as bytes, so that every comparison is byte for byte.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes);
// The names in a folder, hidden ones included.
std::set<std::string> NamesIn(const std::filesystem::path& folder);
// UTF-8 text as the server's files hold it: Windows-1251.
std::string InCodePage(std::string_view utf8);
