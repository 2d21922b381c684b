#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// One INI file as the Windows private-profile functions see it: the ANSI forms,
// which take the file's own bytes (the ANSI code page is 1251 in these tests),
// with our UTF-8 at the edge. This is what the server reads and writes.
class WindowsProfile {
public:
    // Room enough that nothing in the corpus is cut (a read that fills it throws):
    // the functions take time in proportion to the buffer.
    static constexpr std::size_t kWhole = std::size_t{1} << 16;

    explicit WindowsProfile(const std::filesystem::path& file);

    // In file order; `buffer` is the size of the caller's buffer in bytes.
    std::vector<std::string> SectionNames(std::size_t buffer = kWhole) const;
    // The keys of the section, as the functions list them.
    std::vector<std::string> Keys(std::string_view section) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                           std::size_t buffer = kWhole) const;
    // Text without a Windows-1251 form goes through the wide form of the function.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteSection(std::string_view section);
    // Writes out the functions' cache of the file.
    void Flush();

private:
    std::string file_;  // in the ANSI code page
};
