#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "FileBytes.h"
#include "TempDir.h"

// The scratch folder, and copies of the suite's fixture folders in it.
class TestFolder : public TempDir {
public:
    using TempDir::TempDir;
    // A copy of the fixture folder tests/config/fixtures/<name> inside this one.
    std::filesystem::path CopyFixture(std::string_view name) const;
};

std::filesystem::path FixturePath(std::string_view name);
// Lines joined with CRLF, each ending in one.
std::string CrlfLines(std::initializer_list<std::string_view> lines);
