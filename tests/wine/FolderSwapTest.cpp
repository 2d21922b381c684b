// Another user owns the folder a saved file is in, or the folder above it, and in the
// instant before the save makes its temporary file, or before it replaces the file,
// swaps that folder for another folder, or for a link to one, that holds a file of the
// same name: the save must touch nothing there. The save holds its folder, and every
// folder above it, open without sharing their deletion, so the swap is refused and the
// save goes on where it began.
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BeforePlacing.h"
#include "FileBytes.h"
#include "FlushMessage.h"
#include "TempDir.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

std::set<std::wstring> NamesIn(const fs::path& dir) {
    std::set<std::wstring> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.insert(it->path().filename().wstring());
    }
    return names;
}

// A junction (a mount point) at `at`, an empty folder made for it, to `target`.
bool MakeJunction(const fs::path& at, const fs::path& target) {
    if (!CreateDirectoryW(at.c_str(), nullptr)) return false;
    HANDLE h = CreateFileW(at.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const std::wstring print = fs::absolute(target).wstring();
    const std::wstring substitute = L"\\??\\" + print;
    // The mount point's reparse data: tag, lengths, then both names, each ending in a NUL.
    const std::size_t nameBytes = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
    std::vector<BYTE> data(16 + nameBytes);
    const auto put16 = [&data](std::size_t at, std::size_t value) {
        const WORD v = static_cast<WORD>(value);
        std::memcpy(data.data() + at, &v, sizeof v);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(data.data(), &tag, sizeof tag);
    put16(4, 8 + nameBytes);
    put16(8, 0);
    put16(10, substitute.size() * sizeof(wchar_t));
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));
    put16(14, print.size() * sizeof(wchar_t));
    std::memcpy(data.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    std::memcpy(data.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
                (print.size() + 1) * sizeof(wchar_t));
    DWORD returned = 0;
    const BOOL made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()), nullptr,
                                      0, &returned, nullptr);
    CloseHandle(h);
    if (!made) RemoveDirectoryW(at.c_str());
    return made;
}

// Wine makes no junctions; a link of its host's, which Wine shows as a reparse point
// and follows, stands in for one there.
bool MakeHostLink(const fs::path& at, const fs::path& target) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return false;
    char* linkName = unixName(at.c_str());
    char* targetName = unixName(fs::absolute(target).c_str());
    bool made = false;
    if (linkName && targetName) {
        std::wstring command =
            L"Z:\\bin\\ln -s \"" + fs::path(targetName).wstring() + L"\" \"" + fs::path(linkName).wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            // Wine cannot wait for a host program: the link is looked for instead.
            for (int n = 0; n < 500 && !made; ++n) {
                made = GetFileAttributesW(at.c_str()) != INVALID_FILE_ATTRIBUTES;
                if (!made) Sleep(10);
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    HeapFree(GetProcessHeap(), 0, linkName);
    HeapFree(GetProcessHeap(), 0, targetName);
    return made;
}

bool MakeFolderLink(const fs::path& at, const fs::path& target) {
    return MakeJunction(at, target) || MakeHostLink(at, target);
}

enum class Swap { FolderForAnotherFolder, FolderForALink, ParentForAnotherFolder };

struct SwapCase {
    const char* name;
    Placing moment;  // right before which step of the save
    Swap swap;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kBefore = "[S]\r\nK=1\r\n";
constexpr const char* kAfter = "[S]\r\nK=2\r\n";
constexpr const char* kOthers = "[Secret]\r\nKey=the other folder's\r\n";

class FolderSwappedDuringTheSave : public testing::TestWithParam<SwapCase> {};

TEST_P(FolderSwappedDuringTheSave, TouchesNothingOutsideTheFolderItOpened) {
    const SwapCase& c = GetParam();
    TempDir dir;
    const fs::path users = dir / "users";
    const fs::path own = users / "own";
    fs::create_directories(own);
    WriteBytes(own / "real.ini", kBefore);
    // The other folder, with a file of the same name; for the parent's swap, one
    // level further down, where the saved path would lead after it.
    const fs::path elsewhere = dir / "elsewhere";
    const fs::path others = c.swap == Swap::ParentForAnotherFolder ? elsewhere / "own" : elsewhere;
    fs::create_directories(others);
    WriteBytes(others / "real.ini", kOthers);

    IniFile ini(own / "real.ini");
    ini.WriteString("S", "K", "2");
    // Where each folder is once the swap has been tried.
    fs::path saved = own;
    fs::path other = others;
    bool reached = false;
    bool movedAway = false;
    BeforeNext(c.moment, L"real.ini", [&] {
        reached = true;
        if (c.swap == Swap::ParentForAnotherFolder) {
            movedAway = MoveFileW(users.c_str(), (dir / "users.before").c_str());
            if (!movedAway) return;
            saved = dir / "users.before" / "own";
            if (MoveFileW(elsewhere.c_str(), users.c_str())) other = own;
            return;
        }
        movedAway = MoveFileW(own.c_str(), (users / "own.before").c_str());
        if (!movedAway) return;
        saved = users / "own.before";
        if (c.swap == Swap::FolderForALink) {
            MakeFolderLink(own, elsewhere);
        } else if (MoveFileW(elsewhere.c_str(), own.c_str())) {
            other = own;
        }
    });
    const std::string message = FlushMessage(ini);
    BeforeNext(c.moment, {}, nullptr);

    ASSERT_TRUE(reached) << "the save never reached that step";
    EXPECT_EQ(ReadBytes(other / "real.ini"), kOthers) << "the other folder's file was replaced";
    EXPECT_EQ(NamesIn(other), std::set<std::wstring>{L"real.ini"}) << "the save left a file in the other folder";
    EXPECT_FALSE(movedAway) << "the folder was moved while the save held it";
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadBytes(saved / "real.ini"), kAfter);
    EXPECT_EQ(NamesIn(saved), std::set<std::wstring>{L"real.ini"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FolderSwappedDuringTheSave, testing::Values(
    SwapCase{"AtTheTemporaryFile_TheFolderForAnotherFolder", Placing::NewFile, Swap::FolderForAnotherFolder},
    SwapCase{"AtTheTemporaryFile_TheFolderForALinkToAnother", Placing::NewFile, Swap::FolderForALink},
    SwapCase{"AtTheTemporaryFile_ItsParentForAnotherFolder", Placing::NewFile, Swap::ParentForAnotherFolder},
    SwapCase{"AtTheReplacement_TheFolderForAnotherFolder", Placing::Replacement, Swap::FolderForAnotherFolder},
    SwapCase{"AtTheReplacement_TheFolderForALinkToAnother", Placing::Replacement, Swap::FolderForALink},
    SwapCase{"AtTheReplacement_ItsParentForAnotherFolder", Placing::Replacement, Swap::ParentForAnotherFolder}),
    [](const testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
