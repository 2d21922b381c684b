/*
 * Reads, writes and lists files for tests; binary mode keeps line breaks exactly as stored.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

// Whole files as bytes, so that tests compare them byte for byte.
inline std::optional<std::string> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // An empty file gives an empty string, so nullopt means that the file could not be opened.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Fixture(const std::string& name) {
    // A fixture that cannot be opened throws std::bad_optional_access here.
    return ReadBytes(std::filesystem::path(ORVEK_FIXTURES) / name).value();
}

// Lists the folder's direct entries, subfolders included, without descending into them.
inline std::set<std::string> Names(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}
