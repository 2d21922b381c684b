// Where a new file cannot stand in for the old one (the folder takes no new files,
// or the new file could not be given the old one's owner, group or attributes) the
// save writes in place: the file keeps its identity and owner, and a kill at any
// step leaves the old or the new text, followed at worst by blanks that read as
// nothing, never zeros or a piece of the old text.
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

#include "EndAfterSyncs.h"
#include "Privileges.h"
#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kSomeoneElse = 1000;

struct stat Stat(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

void Own(const fs::path& path, uid_t user, gid_t group, mode_t mode) {
    ASSERT_EQ(::chown(path.c_str(), user, group), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

struct OwnerCase {
    const char* name;
    uid_t user;
    gid_t group;
    mode_t mode;
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class SavedByAnotherUser : public testing::TestWithParam<OwnerCase> {};

// The saver (nobody) may write the files but cannot give a new file their owner.
TEST_P(SavedByAnotherUser, KeepsTheFilesOwnerGroupAndIdentity) {
    const OwnerCase& c = GetParam();
    if (!RunningAsRoot()) GTEST_SKIP() << "needs root to hand files to other users";
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    AsUnprivileged::GiveAway(folder.Path());
    for (const char* name : {kModemFileName, kChannelFileName}) Own(folder / name, c.user, c.group, c.mode);
    const ino_t modemInode = Stat(folder / kModemFileName).st_ino;
    const ino_t channelInode = Stat(folder / kChannelFileName).st_ino;
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    std::string message;
    {
        AsUnprivileged user;
        ASSERT_TRUE(user.Active());
        message = SaveMessage(list, folder.Path(), seen);
    }
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsAfter());
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), small_server::ChannelsAfter());
    for (const char* name : {kModemFileName, kChannelFileName}) {
        const struct stat st = Stat(folder / name);
        EXPECT_EQ(st.st_uid, c.user) << name;
        EXPECT_EQ(st.st_gid, c.group) << name;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << name;
    }
    EXPECT_EQ(Stat(folder / kModemFileName).st_ino, modemInode);
    EXPECT_EQ(Stat(folder / kChannelFileName).st_ino, channelInode);
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{kModemFileName, kChannelFileName}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SavedByAnotherUser, testing::Values(
    OwnerCase{"GroupWritableFileOfAnotherMember", kSomeoneElse, kNobody, 0664},
    OwnerCase{"WorldWritableFileOfRoot", 0, 0, 0666}),
    [](const testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(SavedByAnotherUser, AReplacementKeepsExtendedAttributes) {
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    const fs::path modems = folder / kModemFileName;
    const std::string value = "server-owned";
    if (::setxattr(modems.c_str(), "user.orvek", value.data(), value.size(), 0) != 0) {
        GTEST_SKIP() << "the file system keeps no user attributes";
    }
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    EXPECT_EQ(SaveMessage(list, folder.Path(), seen), "");
    EXPECT_EQ(ReadBytes(modems), small_server::ModemsAfter());
    std::string read(64, '\0');
    const ssize_t length = ::getxattr(modems.c_str(), "user.orvek", read.data(), read.size());
    ASSERT_GE(length, 0) << "the attribute was lost";
    read.resize(static_cast<std::size_t>(length));
    EXPECT_EQ(read, value);
}

enum class State { Old, New };
// What may follow the text: nothing, blanks that read as nothing, or either (the
// space a growing text needs is reserved without a byte written where the file
// system can, and claimed with blanks where it cannot).
enum class After { Nothing, Blanks, NothingOrBlanks };

struct KillCase {
    const char* name;
    const char* before;  // CmdInit in the file
    const char* after;   // CmdInit the save writes
    int killedAfterStep;
    State left;
    After following;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

const std::string kLong = "AT&F" + std::string(300, 'E') + "^M";

class KilledWhileWritingInPlace : public testing::TestWithParam<KillCase> {};

TEST_P(KilledWhileWritingInPlace, LeavesTheOldOrTheNewTextAndNoZeros) {
    const KillCase& c = GetParam();
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    WriteBytes(folder / kModemFileName, small_server::ModemsAfter(c.before));
    // A folder that takes no new files from the saver: the save writes in place.
    if (RunningAsRoot()) {
        AsUnprivileged::GiveAway(folder / kModemFileName);
        AsUnprivileged::GiveAway(folder / kChannelFileName);
    } else {
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (RunningAsRoot() && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(3);
        // Each step of the write ends with a sync of the file.
        EndAfterSyncsOf(folder / kModemFileName, c.killedAfterStep);
        FolderSnapshot seen;
        ModemList list = small_server::LoadAndEdit(folder.Path(), seen, c.after);
        SaveModems(list, folder.Path(), seen);
        _exit(4);  // never stopped: the step was not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const std::string text = ReadBytes(folder / kModemFileName).value_or("");
    const std::string expected = small_server::ModemsAfter(c.left == State::Old ? c.before : c.after);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    ASSERT_TRUE(text.starts_with(expected)) << text;
    const std::string rest = text.substr(expected.size());
    EXPECT_EQ(rest.find_first_not_of(" \n"), std::string::npos) << "after the text: " << rest;
    if (c.following != After::NothingOrBlanks) {
        EXPECT_EQ(!rest.empty(), c.following == After::Blanks);
    }
    ModemList loaded;
    LoadModems(loaded, folder.Path());
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Field(0, fCmdInit), c.left == State::Old ? c.before : c.after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, KilledWhileWritingInPlace, testing::Values(
    KillCase{"GrowingAfterTheSpaceIsClaimed", "AT&F^M", kLong.c_str(), 1, State::Old, After::NothingOrBlanks},
    KillCase{"GrowingAfterTheWrite", "AT&F^M", kLong.c_str(), 2, State::New, After::Nothing},
    KillCase{"GrowingAfterTheCut", "AT&F^M", kLong.c_str(), 3, State::New, After::Nothing},
    KillCase{"ShrinkingAfterTheWrite", kLong.c_str(), "ATZ^M", 1, State::New, After::Blanks},
    KillCase{"ShrinkingAfterTheCut", kLong.c_str(), "ATZ^M", 2, State::New, After::Nothing}),
    [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
#endif
