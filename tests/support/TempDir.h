#pragma once
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

// A fresh folder for one test, under the system's temporary folder or another
// (a file system a test mounted, say), removed with everything in it (read-only
// folders included) when the test ends. The one scratch folder of every suite.
class TempDir {
public:
    TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
    explicit TempDir(const std::filesystem::path& parent) : path_(CreateUnique(parent)) {}
    ~TempDir() {
        std::error_code ec;
        MakeWritable(path_);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    static std::filesystem::path CreateUnique(const std::filesystem::path& parent) {
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::filesystem::path candidate = parent / ("orvek-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) return candidate;
        }
        throw std::runtime_error("cannot create a folder in " + parent.string());
    }

    static void MakeWritable(const std::filesystem::path& dir) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) MakeWritable(it->path());
        }
    }

    std::filesystem::path path_;
};
