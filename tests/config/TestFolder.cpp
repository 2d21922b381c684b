/*
 * Copies fixture folders into a test's scratch folder and builds CRLF text.
 */
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace fs = std::filesystem;

fs::path TestFolder::CopyFixture(std::string_view name) const {
    const fs::path target = Path() / name;
    // Without an overwrite option, a second copy of the same files throws instead of replacing
    // them.
    fs::copy(FixturePath(name), target, fs::copy_options::recursive);
    return target;
}

fs::path FixturePath(std::string_view name) { return fs::path(ORVEK_FIXTURES) / name; }

std::string CrlfLines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}
