#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// Paths from and to the core's UTF-8 text. A plain std::string would be taken
// in the ANSI code page on Windows, so non-ASCII folders go through char8_t.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// Whether c separates folders on this host: '/' everywhere, and '\\' on Windows.
template <class Char>
constexpr bool IsPathSeparator(Char c) {
    return c == Char('/') || c == Char(std::filesystem::path::preferred_separator);
}
