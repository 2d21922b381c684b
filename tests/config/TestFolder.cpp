#include "TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>


namespace fs = std::filesystem;

fs::path TestFolder::CopyFixture(std::string_view name) const {
    const fs::path target = Path() / name;
    fs::copy(FixturePath(name), target, fs::copy_options::recursive);
    return target;
}

fs::path FixturePath(std::string_view name) { return fs::path(ORVEK_FIXTURES) / name; }

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string CrlfLines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}
