// What a killed save may leave (a complete temporary file, named like ours) is
// removed by the next save of that file; what is anyone else's stays. On Windows
// the same holds for the old file a killed save kept for its second look.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { File, LockedFile, Folder, Link };

struct LeftoverCase {
    const char* name;
    const char* entry;
    Kind kind;
    bool removed;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class Leftover : public testing::TestWithParam<LeftoverCase> {};

TEST_P(Leftover, IsRemovedByTheNextSaveOnlyWhenItIsOurs) {
    const LeftoverCase& c = GetParam();
    ScratchFolder folder;
    const fs::path file = folder / "OrvekS.ini";
    WriteBytes(file, "[S]\r\nK=1\r\n");
    const fs::path entry = folder / c.entry;
#ifdef _WIN32
    HANDLE holder = INVALID_HANDLE_VALUE;
#else
    int holder = -1;
#endif
    switch (c.kind) {
        case Kind::File: WriteBytes(entry, "[S]\r\nK=0\r\n"); break;
        case Kind::LockedFile: WriteBytes(entry, "[S]\r\nK=0\r\n");
#ifdef _WIN32
            // A save in progress holds its files open; any handle keeps one.
            holder = CreateFileW(entry.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
#else
            // A save in progress in another process holds its temporary file so.
            holder = ::open(entry.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
#endif
            break;
        case Kind::Folder: fs::create_directory(entry); break;
        case Kind::Link:
#ifdef _WIN32
            GTEST_SKIP() << "Wine makes no symbolic links to files";
#else
            fs::create_symlink("OrvekS.ini", entry);
#endif
            break;
    }
    IniFile ini(file);
    ini.WriteString("S", "K", "2");
    ini.UpdateFile();
#ifdef _WIN32
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
#else
    if (holder >= 0) ::close(holder);
#endif

    EXPECT_EQ(ReadBytes(file), "[S]\r\nK=2\r\n");
    EXPECT_EQ(fs::exists(fs::symlink_status(entry)), !c.removed);
    std::set<std::string> expected{"OrvekS.ini"};
    if (!c.removed) expected.insert(c.entry);
    EXPECT_EQ(NamesIn(folder.Path()), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Leftover, testing::Values(
    LeftoverCase{"Stale", ".OrvekS.ini.~OrvekConfig-Ab3xQ9.tmp", Kind::File, true},
    LeftoverCase{"HeldByALiveWriter", ".OrvekS.ini.~OrvekConfig-Ab3xQ9.tmp", Kind::LockedFile, false},
    LeftoverCase{"OfTheOtherFile", ".Modems.ini.~OrvekConfig-Ab3xQ9.tmp", Kind::File, false},
    LeftoverCase{"FiveCharacters", ".OrvekS.ini.~OrvekConfig-Ab3xQ.tmp", Kind::File, false},
    LeftoverCase{"SevenCharacters", ".OrvekS.ini.~OrvekConfig-Ab3xQ9z.tmp", Kind::File, false},
    LeftoverCase{"NotLettersOrDigits", ".OrvekS.ini.~OrvekConfig-Ab3-Q9.tmp", Kind::File, false},
    LeftoverCase{"ABackup", ".OrvekS.ini.backup", Kind::File, false},
    // Six letters between the file's name and ".tmp", as leftovers were once named.
    LeftoverCase{"AUsersFileNamedLikeAnOldLeftover", ".OrvekS.ini.backup.tmp", Kind::File, false},
    LeftoverCase{"WithoutTheProgramsName", ".OrvekS.ini.Ab3xQ9.tmp", Kind::File, false},
    LeftoverCase{"ABackupOfATemporary", ".OrvekS.ini.~OrvekConfig-Ab3xQ9.tmp.bak", Kind::File, false},
    LeftoverCase{"AFolder", ".OrvekS.ini.~OrvekConfig-Ab3xQ9.tmp", Kind::Folder, false},
    LeftoverCase{"ALink", ".OrvekS.ini.~OrvekConfig-Ab3xQ9.tmp", Kind::Link, false}),
    [](const testing::TestParamInfo<LeftoverCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Leftover, ASaveThatChangesNothingRemovesNothing) {
    ScratchFolder folder;
    WriteBytes(folder / "OrvekS.ini", "[S]\r\nK=1\r\n");
    WriteBytes(folder / ".OrvekS.ini.~OrvekConfig-Ab3xQ9.tmp", "[S]\r\nK=0\r\n");
    IniFile ini(folder / "OrvekS.ini");
    ini.WriteString("S", "K", "1");
    ini.UpdateFile();
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{".OrvekS.ini.~OrvekConfig-Ab3xQ9.tmp", "OrvekS.ini"}));
}

}  // namespace
