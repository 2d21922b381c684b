// Saves the system refuses: the save reports "Unable to write to <path>", the file
// on disk is exactly as before, the list keeps the user's edits, and a second save
// once the cause is gone writes them.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>

#include "FileSizeLimit.h"
#include "Privileges.h"
#include "ScratchFolder.h"
#include "SmallFileSystem.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"

namespace fs = std::filesystem;

namespace {

std::vector<ModemEntry> EntriesOf(const ModemList& list) { return {list.begin(), list.end()}; }

struct stat Stat(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

void Chmod(const fs::path& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path; }

// Both files and the folder belong to the user the test runs as, or to nobody when
// it drops root's privileges.
void GiveFolderAway(const fs::path& folder) {
    AsUnprivileged::GiveAway(folder);
    AsUnprivileged::GiveAway(folder / kModemFileName);
    AsUnprivileged::GiveAway(folder / kChannelFileName);
}

void ExpectSecondSaveWritesTheEdits(ModemList& list, const fs::path& folder, FolderSnapshot& seen,
                                    const std::string& cmdInit = small_server::kEditedCmdInit) {
    EXPECT_EQ(SaveMessage(list, folder, seen), "");
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsAfter(cmdInit));
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), small_server::ChannelsAfter());
    EXPECT_EQ(NamesIn(folder), (std::set<std::string>{kModemFileName, kChannelFileName}));
}

struct ReadOnlyCase {
    const char* name;
    const char* file;   // the one made read-only
    bool unprivileged;  // run as nobody when the suite runs as root
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyFile : public testing::TestWithParam<ReadOnlyCase> {};

// A read-only file of either kind is found before anything is written, so the save
// writes neither file.
TEST_P(ReadOnlyFile, IsRefusedEvenForTheSuperuserAndKeepsTheEdits) {
    const ReadOnlyCase& c = GetParam();
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    GiveFolderAway(folder.Path());
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    Chmod(folder / c.file, 0444);
    std::string message;
    {
        std::optional<AsUnprivileged> user;
        if (c.unprivileged) {
            user.emplace();
            if (!user->Active()) GTEST_SKIP() << "cannot drop root's privileges";
        }
        message = SaveMessage(list, folder.Path(), seen);
    }
    EXPECT_EQ(message, UnableToWrite(folder / c.file));
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsBefore());
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), small_server::ChannelsBefore());
    EXPECT_EQ(Stat(folder / c.file).st_mode & 07777, 0444u);
    EXPECT_EQ(EntriesOf(list), EntriesOf(small_server::Edited()));
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{kModemFileName, kChannelFileName}));

    Chmod(folder / c.file, 0644);
    ExpectSecondSaveWritesTheEdits(list, folder.Path(), seen);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ReadOnlyFile, testing::Values(
    ReadOnlyCase{"ModemFile", kModemFileName, false},
    ReadOnlyCase{"ModemFileUnprivileged", kModemFileName, true},
    ReadOnlyCase{"ChannelFile", kChannelFileName, false},
    ReadOnlyCase{"ChannelFileUnprivileged", kChannelFileName, true}),
    [](const testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(WriteFault, ReadOnlyFolderWithWritableFilesIsWrittenInPlace) {
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    GiveFolderAway(folder.Path());
    const ino_t modemInode = Stat(folder / kModemFileName).st_ino;
    const ino_t channelInode = Stat(folder / kChannelFileName).st_ino;
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    Chmod(folder.Path(), 0555);
    std::string message;
    {
        AsUnprivileged user;
        if (!user.Active()) GTEST_SKIP() << "cannot drop root's privileges";
        message = SaveMessage(list, folder.Path(), seen);
    }
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsAfter());
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), small_server::ChannelsAfter());
    EXPECT_EQ(Stat(folder / kModemFileName).st_ino, modemInode);
    EXPECT_EQ(Stat(folder / kChannelFileName).st_ino, channelInode);
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{kModemFileName, kChannelFileName}));
}

TEST(WriteFault, FolderRemovedAfterLoad) {
    ScratchFolder parent;
    const fs::path folder = parent / "server";
    fs::create_directory(folder);
    small_server::WriteTo(folder);
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder, seen);
    fs::remove_all(folder);

    EXPECT_EQ(SaveMessage(list, folder, seen), UnableToWrite(folder / kModemFileName));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(EntriesOf(list), EntriesOf(small_server::Edited()));

    fs::create_directory(folder);
    small_server::WriteTo(folder);
    ExpectSecondSaveWritesTheEdits(list, folder, seen);
}

// How the disk is made full: a real small file system (where the test may mount
// one), or the kernel's limit on the size of the files this process writes.
enum class FullDisk { SmallFileSystem, SizeLimit };

struct FullDiskCase {
    const char* name;
    FullDisk how;
    bool inPlace;  // the folder refuses new files, so the file is written in place
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class DiskFull : public testing::TestWithParam<FullDiskCase> {};

TEST_P(DiskFull, RefusesAndLeavesTheFileAsItWas) {
    const FullDiskCase& c = GetParam();
    std::optional<SmallFileSystem> small;
    std::optional<ScratchFolder> scratch;
    if (c.how == FullDisk::SmallFileSystem) {
        small.emplace(256 * 1024);
        if (!small->Mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root); the size-limit cases ran instead";
        scratch.emplace(small->Path());
        std::cout << "disk full: a " << 256 << " KB tmpfs at " << small->Path() << "\n";
    } else {
        scratch.emplace();
    }
    const fs::path folder = scratch->Path();
    small_server::WriteTo(folder);
    GiveFolderAway(folder);
    // Longer than a page, so that even the file's last block cannot take it.
    const std::string cmdInit = "AT" + std::string(3 * 4096, 'Z') + "^M";
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder, seen, cmdInit);
    const fs::path filler = small ? small->Path() / "filler" : fs::path();
    if (small) small->Fill(filler);
    if (c.inPlace) Chmod(folder, 0555);
    std::string message;
    {
        std::optional<AsUnprivileged> user;
        if (c.inPlace) {
            user.emplace();
            if (!user->Active()) GTEST_SKIP() << "cannot drop root's privileges";
        }
        // The new file is three pages longer than the limit: its write stops after
        // the first page.
        std::optional<FileSizeLimit> limit;
        if (c.how == FullDisk::SizeLimit) limit.emplace(4096);
        message = SaveMessage(list, folder, seen);
    }
    EXPECT_EQ(message, UnableToWrite(folder / kModemFileName));
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsBefore());
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), small_server::ChannelsBefore());
    EXPECT_EQ(EntriesOf(list), EntriesOf(small_server::Edited(cmdInit)));
    EXPECT_EQ(NamesIn(folder), (std::set<std::string>{kModemFileName, kChannelFileName}));

    Chmod(folder, 0755);
    if (small) fs::remove(filler);
    ExpectSecondSaveWritesTheEdits(list, folder, seen, cmdInit);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, DiskFull, testing::Values(
    FullDiskCase{"SmallFileSystem", FullDisk::SmallFileSystem, false},
    FullDiskCase{"SmallFileSystemInPlace", FullDisk::SmallFileSystem, true},
    FullDiskCase{"SizeLimit", FullDisk::SizeLimit, false},
    FullDiskCase{"SizeLimitInPlace", FullDisk::SizeLimit, true}),
    [](const testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });
// clang-format on

// Writes into blocks a file already has can fail too (a quota, a copy-on-write or
// compressed file system, a failing disk). A rewrite in place that the system stops
// part-way through the new text puts back the old bytes it had written over.
TEST(WriteFault, InPlaceRewriteStoppedPartWayPutsTheOldBytesBack) {
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    GiveFolderAway(folder.Path());
    // Shorter than the loaded "AT&F^M": the file does not grow, so nothing is
    // claimed at its end before the new text is written over the old.
    const std::string cmdInit = "AT^M";
    const std::string before = small_server::ModemsBefore();
    const std::string after = small_server::ModemsAfter(cmdInit);
    ASSERT_LT(after.size(), before.size());
    const std::size_t firstDifference =
        static_cast<std::size_t>(std::mismatch(after.begin(), after.end(), before.begin()).first - after.begin());
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen, cmdInit);
    Chmod(folder.Path(), 0555);
    std::string message;
    {
        AsUnprivileged user;
        if (!user.Active()) GTEST_SKIP() << "cannot drop root's privileges";
        // Two bytes of the new text get in, then the write is stopped.
        FileSizeLimit limit(firstDifference + 2);
        message = SaveMessage(list, folder.Path(), seen);
    }
    EXPECT_EQ(message, UnableToWrite(folder / kModemFileName));
    EXPECT_EQ(ReadBytes(folder / kModemFileName), before);
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), small_server::ChannelsBefore());
    EXPECT_EQ(EntriesOf(list), EntriesOf(small_server::Edited(cmdInit)));
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{kModemFileName, kChannelFileName}));

    Chmod(folder.Path(), 0755);
    ExpectSecondSaveWritesTheEdits(list, folder.Path(), seen, cmdInit);
}

// The server's file as a link into another folder, with its own permissions and,
// where we may give it away, its own owner: all stay as they were.
TEST(WriteFault, SymlinkedChannelFileStaysALinkAndKeepsModeAndOwner) {
    ScratchFolder folder;
    ScratchFolder elsewhere;
    const fs::path real = elsewhere / "OrvekS.real.ini";
    small_server::WriteWithChannelFileLinkedTo(folder.Path(), real);
    Chmod(real, 0640);
    const bool root = RunningAsRoot();
    if (root) AsUnprivileged::GiveAway(real);
    const struct stat before = Stat(real);
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);

    EXPECT_EQ(SaveMessage(list, folder.Path(), seen), "");

    EXPECT_TRUE(fs::is_symlink(folder / kChannelFileName));
    EXPECT_EQ(fs::read_symlink(folder / kChannelFileName), real);
    EXPECT_EQ(ReadBytes(real), small_server::ChannelsAfter());
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsAfter());
    const struct stat after = Stat(real);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (root) {
        EXPECT_EQ(after.st_uid, AsUnprivileged::OwnerUser()) << "root gives the file back to its owner";
    }
    EXPECT_EQ(NamesIn(elsewhere.Path()), std::set<std::string>{"OrvekS.real.ini"});
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{kModemFileName, kChannelFileName}));
}

}  // namespace
#endif
