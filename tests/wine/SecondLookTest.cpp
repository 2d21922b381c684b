// Another program rewrites the file in the instant between a save's last check and
// its ReplaceFileW. The save keeps the old file as its backup and looks at it right
// after the replacement: what the other program wrote is found there, the old file is
// put back, and the retry writes the save's line into the other program's text. A
// program that keeps the old file open could still write into it: such a file is put
// back too, and the save refused while it stays open.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "BeforePlacing.h"
#include "FileBytes.h"
#include "FlushMessage.h"
#include "TempDir.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

enum class Rewrite { InPlaceByName, ThroughAnEarlierHandle, NewFileMovedIn, ThroughAHandleKeptOpen };

struct RewriteCase {
    const char* name;
    Rewrite rewrite;
};

void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kBefore = "[S]\r\nK=1\r\n";
constexpr const char* kOthers = "[S]\r\nK=1\r\n[Other]\r\nRound=7\r\n";
constexpr const char* kAfter = "[S]\r\nK=2\r\n[Other]\r\nRound=7\r\n";

std::set<std::wstring> NamesIn(const fs::path& dir) {
    std::set<std::wstring> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename().wstring());
    return names;
}

bool WriteThrough(HANDLE h, const std::string& bytes) {
    DWORD done = 0;
    return h != INVALID_HANDLE_VALUE && WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
           done == bytes.size() && SetEndOfFile(h);
}

class SecondLook : public testing::TestWithParam<RewriteCase> {};

TEST_P(SecondLook, KeepsWhatAnotherProgramWroteRightBeforeTheReplacement) {
    const RewriteCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "OrvekS.ini";
    WriteBytes(file, kBefore);
    // The other program's handle, opened before the save, sharing everything as
    // ReplaceFileW needs.
    HANDLE early = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(early, INVALID_HANDLE_VALUE);
    Sleep(50);  // the file has rested: the save's checks pass at once

    IniFile ini(file);
    ini.WriteString("S", "K", "2");
    bool reached = false;
    BeforeNext(Placing::Replacement, L"OrvekS.ini", [&] {
        switch (c.rewrite) {
            case Rewrite::InPlaceByName:
                CloseHandle(std::exchange(early, INVALID_HANDLE_VALUE));
                WriteBytes(file, kOthers);
                break;
            case Rewrite::ThroughAnEarlierHandle:
                reached = WriteThrough(early, kOthers);
                CloseHandle(std::exchange(early, INVALID_HANDLE_VALUE));
                return;
            case Rewrite::ThroughAHandleKeptOpen: reached = WriteThrough(early, kOthers); return;
            case Rewrite::NewFileMovedIn:
                // Wine moves nothing over a file that a handle holds.
                CloseHandle(std::exchange(early, INVALID_HANDLE_VALUE));
                WriteBytes(dir / "new.tmp", kOthers);
                reached = MoveFileExW((dir / "new.tmp").c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
                return;
        }
        reached = true;
    });
    const std::string message = FlushMessage(ini);
    BeforeNext(Placing::Replacement, {}, nullptr);
    if (early != INVALID_HANDLE_VALUE) CloseHandle(early);

    ASSERT_TRUE(reached) << "the other program's rewrite did not happen";
    if (c.rewrite == Rewrite::ThroughAHandleKeptOpen) {
        EXPECT_NE(message.find("being changed by another program"), std::string::npos) << message;
        EXPECT_EQ(ReadBytes(file), kOthers) << "the other program's rewrite was lost";
    } else {
        EXPECT_EQ(message, "");
        EXPECT_EQ(ReadBytes(file), kAfter) << "the other program's rewrite was lost";
    }
    EXPECT_EQ(NamesIn(dir.Path()), std::set<std::wstring>{L"OrvekS.ini"}) << "a backup or temporary file was left";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SecondLook, testing::Values(
    RewriteCase{"InPlaceByName", Rewrite::InPlaceByName},
    RewriteCase{"ThroughAnEarlierHandle", Rewrite::ThroughAnEarlierHandle},
    RewriteCase{"NewFileMovedIn", Rewrite::NewFileMovedIn},
    RewriteCase{"ThroughAHandleKeptOpen", Rewrite::ThroughAHandleKeptOpen}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
