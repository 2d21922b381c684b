#pragma once
#ifndef _WIN32
#include <cstdint>
#include <filesystem>

// A tmpfs of a few pages, mounted for one test where the test may mount (root with
// the right to mount); a real full disk, unlike a limit inside the process.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::uint64_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Path() const { return path_; }
    // Fills every free byte with a file of that name; returns its size.
    std::uint64_t Fill(const std::filesystem::path& filler) const;

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};
#endif
