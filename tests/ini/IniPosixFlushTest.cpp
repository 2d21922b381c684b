// What only POSIX systems let a test arrange: permission bits, owners, links, FIFOs.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "FlushMessage.h"
#include "FolderNames.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

// Follows links, as it calls stat and not lstat. A failed call only records a test failure naming
// the path, and the caller goes on with an all-zero struct.
struct stat Stat(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

// The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky, so
// the result compares directly with an octal mode such as 0640.
mode_t Mode(const fs::path& p) { return Stat(p).st_mode & 07777; }

TEST(IniFilePosix, ReplacesTheFileAtomicallyAndLeavesNoTemporaryFile) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nK=1\r\n");
    const ino_t before = Stat(dir / "f.ini").st_ino;
    // Opened before the flush and read only after it, so it would show the new text if the old
    // file were rewritten in place. Holding it open also keeps the old inode in use, so its number
    // cannot be given to the new file and the inode check below cannot fail by chance.
    std::ifstream reader(dir / "f.ini", std::ios::binary);
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "K", "2");
    ini.UpdateFile();
    // A reader that opened the old file still sees it whole.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "[S]\r\nK=1\r\n");
    EXPECT_NE(Stat(dir / "f.ini").st_ino, before);
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nK=2\r\n");
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"f.ini"});
}

// Writing the value that is already there must not touch the disk. The inode would show a replaced
// file, the modification time one rewritten in place.
TEST(IniFilePosix, UnchangedFileKeepsItsInode) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nK=1\r\n");
    const struct stat before = Stat(dir / "f.ini");
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "K", "1");
    ini.UpdateFile();
    const struct stat after = Stat(dir / "f.ini");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

class IniPermissionBits : public testing::TestWithParam<mode_t> {};

TEST_P(IniPermissionBits, AreKept) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nK=1\r\n");
    // Set with chmod because the mode of a newly created file is cut by the umask. For the same
    // reason a mode such as 0664 or 0606 would be lost under the common umask 022 if the flush did
    // not carry it over.
    ASSERT_EQ(::chmod((dir / "f.ini").c_str(), GetParam()), 0);
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "K", "2");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nK=2\r\n");
    EXPECT_EQ(Mode(dir / "f.ini"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, IniPermissionBits, testing::Values(0600, 0640, 0664, 0755, 0606));

TEST(IniFilePosix, OwnerAndGroupAreKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nK=1\r\n");
    // The test runs as root, so a replacement file would belong to root unless the flush gave it
    // the old owner and group.
    ASSERT_EQ(::chown((dir / "f.ini").c_str(), Unprivileged::kNobody, Unprivileged::kNobody), 0);
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "K", "2");
    ini.UpdateFile();
    EXPECT_EQ(Stat(dir / "f.ini").st_uid, Unprivileged::kNobody);
    EXPECT_EQ(Stat(dir / "f.ini").st_gid, Unprivileged::kNobody);
}

TEST(IniFilePosix, NewFileTakesTheUmask) {
    TempDir dir;
    // A new file asked for with 0666 gets 0666 & ~027 = 0640. The umask belongs to the whole
    // process, so it is put back before the check and later tests do not inherit it.
    const mode_t old = ::umask(027);
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "K", "1");
    ini.UpdateFile();
    ::umask(old);
    EXPECT_EQ(Mode(dir / "f.ini"), 0640u);
}

struct LinkCase {
    const char* name;
    const char* link;    // relative to the test folder
    // The word ABSOLUTE is replaced by the full path of the file, which is known only once the
    // temporary folder exists.
    const char* target;  // as the link spells it
    const char* file;    // the real file, relative to the test folder
};

class IniSymlink : public testing::TestWithParam<LinkCase> {};

TEST_P(IniSymlink, IsWrittenThroughAndStaysALink) {
    const LinkCase& c = GetParam();
    TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "real");
    WriteBytes(dir / c.file, "[S]\r\nK=1\r\n");
    const fs::path target = std::string(c.target) == "ABSOLUTE" ? dir / c.file : fs::path(c.target);
    // A relative target is resolved from the folder of the link, not from the working directory:
    // a/link.ini with ../real/f.ini leads to real/f.ini.
    fs::create_symlink(target, dir / c.link);
    IniFile ini(dir / c.link);
    ini.WriteString("S", "K", "2");
    ini.UpdateFile();
    EXPECT_TRUE(fs::is_symlink(dir / c.link));
    EXPECT_EQ(fs::read_symlink(dir / c.link), target);
    EXPECT_EQ(ReadBytes(dir / c.file), "[S]\r\nK=2\r\n");
    // Builds the full listing expected in both folders, so that a stray temporary file in either
    // one fails the test. With the link in real, that folder holds f.ini and link.ini and a is
    // empty; otherwise real holds f.ini alone and a holds link.ini.
    std::set<std::string> real{fs::path(c.file).filename().string()};
    std::set<std::string> other;
    (fs::path(c.link).parent_path() == "real" ? real : other).insert(fs::path(c.link).filename());
    EXPECT_EQ(NamesIn(dir / "real"), real);
    EXPECT_EQ(NamesIn(dir / "a"), other);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, IniSymlink, testing::Values(
    LinkCase{"SameFolder", "real/link.ini", "f.ini", "real/f.ini"},
    LinkCase{"OtherFolder", "a/link.ini", "../real/f.ini", "real/f.ini"},
    LinkCase{"Absolute", "a/link.ini", "ABSOLUTE", "real/f.ini"}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(IniFilePosix, ChainOfLinksAndADanglingLink) {
    TempDir dir;
    // Neither link has an existing target when it is made, which symlinks allow. As real.ini is
    // never written by the test, the flush has to follow both links and create the file at the end
    // of the chain, instead of putting a regular file in place of a link.
    fs::create_symlink("second.ini", dir / "first.ini");
    fs::create_symlink("real.ini", dir / "second.ini");
    IniFile ini(dir / "first.ini");
    ini.WriteString("S", "K", "1");
    ini.UpdateFile();
    EXPECT_TRUE(fs::is_symlink(dir / "first.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "second.ini"));
    EXPECT_EQ(ReadBytes(dir / "real.ini"), "[S]\r\nK=1\r\n");
    EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"first.ini", "second.ini", "real.ini"}));
}

TEST(IniFilePosix, FifoIsNeitherReadNorReplaced) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "f.ini").c_str(), 0644), 0);
    IniFile ini(dir / "f.ini");
    // A plain blocking open of a FIFO for reading waits until a writer comes, so code that opened
    // it here would hang the test rather than fail it.
    EXPECT_TRUE(ini.ReadSections().empty());
    ini.WriteString("S", "K", "1");
    EXPECT_EQ(FlushMessage(ini), "Unable to write to " + (dir / "f.ini").string());
    // A rename over the path would succeed and leave a regular file, so the type is checked as
    // well as the message.
    EXPECT_TRUE(S_ISFIFO(Stat(dir / "f.ini").st_mode));
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"f.ini"});
}

struct AccessCase {
    const char* name;
    mode_t folderMode;
    std::optional<mode_t> fileMode;  // empty: no file
    // May be true only in a case with a file, since the test then dereferences the inode recorded
    // for it.
    bool written;
};

class IniAccess : public testing::TestWithParam<AccessCase> {};

TEST_P(IniAccess, RefusesOrWritesInPlaceAsThePermissionsAllow) {
    const AccessCase& c = GetParam();
    TempDir dir;
    const fs::path folder = dir / "server";
    const fs::path file = folder / "OrvekS.ini";
    const std::string before = "[S]\r\nK=1\r\n";
    fs::create_directory(folder);
    if (c.fileMode) {
        WriteBytes(file, before);
        ASSERT_EQ(::chown(file.c_str(), Unprivileged::User(), Unprivileged::Group()), 0);
        ASSERT_EQ(::chmod(file.c_str(), *c.fileMode), 0);
    }
    ASSERT_EQ(::chown(folder.c_str(), Unprivileged::User(), Unprivileged::Group()), 0);
    // The folder mode comes after the file is made, because a 0555 folder takes no new files from
    // an ordinary user.
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    std::optional<ino_t> inode;
    if (c.fileMode) inode = Stat(file).st_ino;
    std::string message;
    {
        // Declared before ini, so it is destroyed after it and covers its whole life. The block
        // closes before the checks, which must read back even the file of mode 0200 that its own
        // owner cannot read.
        Unprivileged user;
        if (!user.Active()) GTEST_SKIP() << "cannot drop root's privileges to test permissions";
        IniFile ini(file);
        ini.WriteString("S", "K", "2");
        message = FlushMessage(ini);
    }
    if (c.written) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(ReadBytes(file), "[S]\r\nK=2\r\n");
        EXPECT_EQ(Stat(file).st_ino, *inode) << "a folder that refuses new files is written in place";
    } else {
        EXPECT_EQ(message, "Unable to write to " + file.string());
        // Without a file to begin with, the expected content is nullopt: a refused flush must not
        // leave an empty file behind.
        EXPECT_EQ(ReadBytes(file), c.fileMode ? std::optional<std::string>(before) : std::nullopt);
    }
    if (c.fileMode) {
        EXPECT_EQ(Mode(file), *c.fileMode);
    }
    EXPECT_EQ(NamesIn(folder), c.fileMode ? std::set<std::string>{"OrvekS.ini"} : std::set<std::string>{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, IniAccess, testing::Values(
    AccessCase{"ReadOnlyFileInWritableFolder", 0755, 0444, false},
    AccessCase{"ReadOnlyFileInReadOnlyFolder", 0555, 0444, false},
    AccessCase{"UnreadableFile", 0755, 0200, false},
    AccessCase{"NoFileInReadOnlyFolder", 0555, std::nullopt, false},
    AccessCase{"WritableFileInReadOnlyFolder", 0555, 0644, true}),
    [](const testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.name); });
// clang-format on

struct FullDiskCase {
    const char* name;
    mode_t folderMode;  // 0555: the file is written in place
};

class IniFullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(IniFullDisk, RefusedWriteLeavesTheFileAndNoTemporaryFile) {
    TempDir dir;
    const fs::path folder = dir / "server";
    const fs::path file = folder / "Modems.ini";
    // The file is 7 + 8000 + 2 = 8009 bytes and would become 30009. The limit of 16384 lies
    // between them, so the old text fits and the new one does not.
    const std::string before = "[S]\r\nK=" + std::string(8000, 'a') + "\r\n";
    fs::create_directory(folder);
    WriteBytes(file, before);
    ASSERT_EQ(::chown(file.c_str(), Unprivileged::User(), Unprivileged::Group()), 0);
    ASSERT_EQ(::chown(folder.c_str(), Unprivileged::User(), Unprivileged::Group()), 0);
    ASSERT_EQ(::chmod(folder.c_str(), GetParam().folderMode), 0);
    std::string message;
    {
        Unprivileged user;
        if (!user.Active()) GTEST_SKIP() << "cannot drop root's privileges to test permissions";
        IniFile ini(file);
        ini.WriteString("S", "K", std::string(30000, 'b'));
        // Set after the edit, so that only the flush runs under it, and destroyed first when the
        // block ends.
        FileSizeLimit limit(16384);
        message = FlushMessage(ini);
    }
    EXPECT_EQ(message, "Unable to write to " + file.string());
    // In the 0555 case no second file can be made beside this one, so a write broken off halfway
    // would show here as changed or missing bytes.
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{"Modems.ini"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, IniFullDisk, testing::Values(
    FullDiskCase{"Atomic", 0755}, FullDiskCase{"InPlace", 0555}),
    [](const testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
#endif
