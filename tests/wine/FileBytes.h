/*
 * Reads and writes files in binary mode, so line ends pass unchanged on Windows too; a file that
 * cannot be opened reads as an empty string.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Whole files as bytes: the cases are about every byte.
inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
