/*
 * Puts UTF-8 section names, keys and values to the Windows private-profile functions and returns
 * their answers as UTF-8. The constructor turns the path into ANSI bytes once, and the later calls
 * use those bytes; names and values are encoded as Windows-1251 on the way in and results decoded
 * on the way out. The reads share one check that a full-size buffer was not filled. Writes may
 * stay in the functions' cache, so Flush comes before the file's own bytes are looked at.
 */
#include "WindowsProfile.h"

#include <windows.h>

#include <optional>
#include <stdexcept>

#include "ini/Cp1251.h"

namespace {

// The test passes only text that has a form; anything else is a fault of the test.
std::string Ansi(std::string_view utf8) {
    std::optional<std::string> bytes = cp1251::Encode(utf8);
    if (!bytes) throw std::invalid_argument("no Windows-1251 form: " + std::string(utf8));
    return *bytes;
}

std::wstring Wide(std::string_view utf8) {
    // MultiByteToWideChar fails on a length of zero, so empty text returns early.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string AnsiPath(const std::filesystem::path& file) {
    const std::wstring wide = file.wstring();
    // A length of -1 makes n count the closing NUL, which the resize below drops: a path of 8
    // bytes gives n = 9.
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, bytes.data(), n, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

// A run of NUL-terminated strings, `count` bytes without the last NUL. Empty
// strings count: an empty key name is listed as one.
std::vector<std::string> SplitList(const std::string& buffer, DWORD count) {
    std::vector<std::string> items;
    // For "A", NUL, "B", NUL with a count of 4, pos goes 0, 2, 4 and gives two items.
    for (std::size_t pos = 0; pos < count;) {
        const std::size_t end = buffer.find('\0', pos);
        items.push_back(cp1251::Decode(std::string_view(buffer).substr(pos, end - pos)));
        pos = end + 1;
    }
    return items;
}

// A whole read leaves room; a full buffer means the corpus outgrew kWhole.
void CheckWhole(DWORD count, std::size_t buffer, std::size_t reserved) {
    // A cut list returns the buffer size less 2, a cut string the size less 1; `reserved` is that
    // difference. Smaller buffers are not checked, so a caller can ask for a cut read.
    if (buffer == WindowsProfile::kWhole && count + reserved >= buffer) {
        throw std::length_error("a profile read filled the whole buffer");
    }
}

}  // namespace

WindowsProfile::WindowsProfile(const std::filesystem::path& file) : file_(AnsiPath(file)) {}

std::vector<std::string> WindowsProfile::SectionNames(std::size_t buffer) const {
    std::string bytes(buffer, '\0');
    const DWORD count = GetPrivateProfileSectionNamesA(bytes.data(), static_cast<DWORD>(buffer), file_.c_str());
    CheckWhole(count, buffer, 2);
    return SplitList(bytes, count);
}

std::vector<std::string> WindowsProfile::Keys(std::string_view section) const {
    std::string bytes(kWhole, '\0');
    // A null key asks for the section's key names instead of a value.
    const DWORD count = GetPrivateProfileStringA(Ansi(section).c_str(), nullptr, "", bytes.data(),
                                                 static_cast<DWORD>(bytes.size()), file_.c_str());
    CheckWhole(count, bytes.size(), 2);
    return SplitList(bytes, count);
}

std::string WindowsProfile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                       std::size_t buffer) const {
    std::string bytes(buffer, '\0');
    const DWORD count = GetPrivateProfileStringA(Ansi(section).c_str(), Ansi(key).c_str(), Ansi(defaultValue).c_str(),
                                                 bytes.data(), static_cast<DWORD>(buffer), file_.c_str());
    CheckWhole(count, buffer, 1);
    // The count leaves out the NUL, so this drops it and the unused rest of the buffer.
    bytes.resize(count);
    return cp1251::Decode(bytes);
}

bool WindowsProfile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Ansi throws on text without a form, so one such argument sends all three through the wide
    // function.
    if (cp1251::HasForm(section) && cp1251::HasForm(key) && cp1251::HasForm(value)) {
        return WritePrivateProfileStringA(Ansi(section).c_str(), Ansi(key).c_str(), Ansi(value).c_str(),
                                          file_.c_str()) != 0;
    }
    // The path is held in ANSI bytes, so it goes through UTF-8 to UTF-16.
    const std::wstring file = Wide(cp1251::Decode(file_));
    return WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(), file.c_str()) != 0;
}

bool WindowsProfile::DeleteSection(std::string_view section) {
    // A null key removes the section with all its keys.
    return WritePrivateProfileStringA(Ansi(section).c_str(), nullptr, nullptr, file_.c_str()) != 0;
}

void WindowsProfile::Flush() { WritePrivateProfileStringA(nullptr, nullptr, nullptr, file_.c_str()); }
