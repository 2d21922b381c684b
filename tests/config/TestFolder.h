#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // A copy of the fixture folder tests/config/fixtures/<name> inside this one.
    std::filesystem::path CopyFixture(std::string_view name) const;

private:
    std::filesystem::path path_;
};

std::filesystem::path FixturePath(std::string_view name);
std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
// Lines joined with CRLF, each ending in one.
std::string CrlfLines(std::initializer_list<std::string_view> lines);
