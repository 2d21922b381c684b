#include "ScratchFolder.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "config/Cp1251.h"

namespace fs = std::filesystem;

namespace {

fs::path CreateUnique(const fs::path& parent) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = parent / ("orvek-reliability-" + std::to_string(random()));
        if (fs::create_directory(candidate)) return candidate;
    }
    throw std::runtime_error("cannot create a folder in " + parent.string());
}

void MakeWritable(const fs::path& folder) {
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) MakeWritable(it->path());
    }
}

}  // namespace

ScratchFolder::ScratchFolder() : ScratchFolder(fs::temp_directory_path()) {}

ScratchFolder::ScratchFolder(const fs::path& parent) : path_(CreateUnique(parent)) {}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    MakeWritable(path_);
    fs::remove_all(path_, ec);
}

std::optional<std::string> ReadFileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in) return std::nullopt;
    return bytes;
}

void WriteFileBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::string InCodePage(std::string_view utf8) {
    std::optional<std::string> bytes = cp1251::Encode(utf8);
    if (!bytes) throw std::runtime_error("no Windows-1251 form: " + std::string(utf8));
    return *bytes;
}
