// The Windows side of UpdateFile: the replace through ReplaceFileW/MoveFileExW,
// names beyond the ANSI code page through the wide calls, and the refusals that
// are Windows' own (a file another program holds, the read-only attribute).
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "FileBytes.h"
#include "FlushMessage.h"
#include "TempDir.h"
#include "ini/IniFile.h"
#include "ini/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

// A handle another program holds on the file while we write.
class Holder {
public:
    Holder(const fs::path& file, DWORD share)
        : h_(CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Holder() { Release(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool Held() const { return h_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Held()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }
    std::string ReadAll() const {
        std::string bytes(4096, '\0');
        DWORD got = 0;
        ReadFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        bytes.resize(got);
        return bytes;
    }
    std::uint64_t Identity() const {
        BY_HANDLE_FILE_INFORMATION info{};
        GetFileInformationByHandle(h_, &info);
        return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    }

private:
    HANDLE h_;
};

std::set<std::wstring> WideNames(const fs::path& dir) {
    std::set<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().wstring());
    return names;
}

std::string Refused(const fs::path& file) { return "Unable to write to " + PathToUtf8(file); }

TEST(IniWin32Flush, ReplacesTheFileSoAReaderKeepsTheOldOne) {
    TempDir dir;
    const fs::path file = dir / "f.ini";
    WriteBytes(file, "[S]\r\nK=1\r\n");
    Holder reader(file, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(reader.Held());
    IniFile ini(file);
    ini.WriteString("S", "K", "2");
    ini.UpdateFile();
    // Written in place, the open file would show the new bytes.
    EXPECT_EQ(reader.ReadAll(), "[S]\r\nK=1\r\n");
    EXPECT_EQ(ReadBytes(file), "[S]\r\nK=2\r\n");
    {
        const Holder now(file, FILE_SHARE_READ);
        EXPECT_NE(now.Identity(), reader.Identity()) << "the file was not replaced";
    }
    // The old file, deleted while open, may stay listed until its last handle closes.
    reader.Release();
    EXPECT_EQ(WideNames(dir.path()), (std::set<std::wstring>{L"f.ini"}));
}

TEST(IniWin32Flush, CreatesAMissingFile) {
    TempDir dir;
    IniFile ini(dir / "new.ini");
    ini.WriteString("S", "K", "1");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "new.ini"), "[S]\r\nK=1\r\n");
    EXPECT_EQ(WideNames(dir.path()), (std::set<std::wstring>{L"new.ini"}));
}

struct HeldCase {
    const char* name;
    DWORD share;
};

class IniWin32Held : public testing::TestWithParam<HeldCase> {};

// Another program that holds the file without sharing its deletion keeps it from
// being replaced: the write is refused, nothing changes, and it goes through once
// the file is let go.
TEST_P(IniWin32Held, RefusesWhileHeldAndWritesOnceReleased) {
    TempDir dir;
    const fs::path file = dir / "f.ini";
    WriteBytes(file, "[S]\r\nK=1\r\n");
    Holder holder(file, GetParam().share);
    ASSERT_TRUE(holder.Held());
    IniFile ini(file);
    ini.WriteString("S", "K", "2");
    EXPECT_EQ(FlushMessage(ini), Refused(file));
    EXPECT_EQ(ReadBytes(file), "[S]\r\nK=1\r\n");
    EXPECT_EQ(WideNames(dir.path()), (std::set<std::wstring>{L"f.ini"})) << "a temporary file was left behind";
    holder.Release();
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(file), "[S]\r\nK=2\r\n");
}

INSTANTIATE_TEST_SUITE_P(Holders, IniWin32Held,
                         testing::Values(HeldCase{"SharingReadOnly", FILE_SHARE_READ},
                                         HeldCase{"SharingReadAndWrite", FILE_SHARE_READ | FILE_SHARE_WRITE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniWin32Flush, ReadOnlyAttributeRefusesTheWrite) {
    TempDir dir;
    const fs::path file = dir / "f.ini";
    WriteBytes(file, "[S]\r\nK=1\r\n");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    IniFile ini(file);
    ini.WriteString("S", "K", "2");
    EXPECT_EQ(FlushMessage(ini), Refused(file));
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(file), "[S]\r\nK=1\r\n");
    EXPECT_EQ(WideNames(dir.path()), (std::set<std::wstring>{L"f.ini"}));
}

// Cyrillic fits the ANSI code page 1251, Greek and CJK do not: a narrow call would
// turn them into '?', so only the wide calls reach this file.
TEST(IniWin32Flush, NamesBeyondTheAnsiCodePageGoThroughTheWideCalls) {
    TempDir dir;
    const fs::path folder = dir / PathFromUtf8("Сервер Ω 日本");
    fs::create_directory(folder);
    const fs::path file = folder / PathFromUtf8("Модемы Ω.ini");
    {
        IniFile ini(file);
        ini.WriteString("Модем 1", "Port", "3");
        ini.UpdateFile();
    }
    EXPECT_EQ(WideNames(folder), (std::set<std::wstring>{L"\u041C\u043E\u0434\u0435\u043C\u044B \u03A9.ini"}));
    EXPECT_EQ(ReadBytes(file), "[\xCC\xEE\xE4\xE5\xEC 1]\r\nPort=3\r\n");
    const IniFile again(file);
    EXPECT_EQ(again.ReadSections(), std::vector<std::string>{"Модем 1"});
    EXPECT_EQ(again.ReadString("модем 1", "port", ""), "3");
}

TEST(IniWin32Flush, RefusalNamesTheFileInUtf8) {
    TempDir dir;
    const fs::path file = dir / PathFromUtf8("Папка Ω") / "f.ini";
    IniFile ini(file);
    ini.WriteString("S", "K", "1");
    EXPECT_EQ(FlushMessage(ini), "Unable to write to " + PathToUtf8(dir.path()) + "\\Папка Ω\\f.ini");
}

// Wine makes a host link that its own calls cannot follow back to its target
// (GetFinalPathNameByHandleW and FSCTL_GET_REPARSE_POINT both fail on it).
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// A link we made ourselves is written through and stays a link, as before.
TEST(IniWin32Flush, OurOwnSymbolicLinkIsWrittenThrough) {
    if (UnderWine()) GTEST_SKIP() << "Wine cannot tell where its links lead";
    TempDir dir;
    const fs::path target = dir / "real.ini";
    const fs::path link = dir / "Modems.ini";
    WriteBytes(target, "[S]\r\nA=1\r\n");
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "no symbolic links here (error " << GetLastError() << ")";
    }
    if (!(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) {
        GTEST_SKIP() << "the link is not shown as a reparse point (Wine makes a host link)";
    }
    IniFile ini(link);
    ini.WriteString("S", "A", "2");
    EXPECT_EQ(FlushMessage(ini), "");
    EXPECT_EQ(ReadBytes(target), "[S]\r\nA=2\r\n");
    EXPECT_TRUE(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(ini.ForeignLinkRefusal(), "");
}

}  // namespace
#endif  // _WIN32
