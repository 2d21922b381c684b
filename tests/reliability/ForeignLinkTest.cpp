// A server folder that belongs to another account, in which that account has put a
// link in place of a server file: a save by the superuser must not write through it
// to a file the link's owner could not write itself. Reading through it is allowed.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

#include "BeforePlacing.h"
#include "Privileges.h"
#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"

namespace fs = std::filesystem;

namespace {

enum class Owner { Root, Nobody };

// Where the link in the folder leads.
enum class Leads { OutsideTheFolder, InsideTheFolder, Nowhere, ThroughASecondLink };

struct LinkCase {
    const char* name;
    const char* file;  // the server file that is a link
    Leads leads;
    Owner linkOwner;  // of every link in the chain
    Owner targetOwner;
    bool refused;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

void Own(const fs::path& path, Owner owner) {
    if (owner == Owner::Nobody) {
        AsUnprivileged::GiveAway(path);
    } else {
        ASSERT_EQ(::lchown(path.c_str(), 0, 0), 0) << path;
    }
}

std::string Before(const char* file) {
    return std::string(file) == kModemFileName ? small_server::ModemsBefore() : small_server::ChannelsBefore();
}

std::string After(const char* file) {
    return std::string(file) == kModemFileName ? small_server::ModemsAfter() : small_server::ChannelsAfter();
}

class LinkInAnotherUsersFolder : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkInAnotherUsersFolder, IsFollowedForWritingOnlyWhenItLendsNoRights) {
    const LinkCase& c = GetParam();
    if (!RunningAsRoot()) GTEST_SKIP() << "needs root to make links owned by another user";
    ScratchFolder folder;
    ScratchFolder elsewhere;
    small_server::WriteTo(folder.Path());
    const fs::path link = folder / c.file;
    const fs::path target = c.leads == Leads::InsideTheFolder ? folder / "settings.ini" : elsewhere / "system.conf";
    if (c.leads != Leads::Nowhere) {
        fs::rename(link, target);
        Own(target, c.targetOwner);
    } else {
        fs::remove(link);
    }
    if (c.leads == Leads::ThroughASecondLink) {
        const fs::path hop = folder / "hop";
        fs::create_symlink(target, hop);
        Own(hop, c.linkOwner);
        fs::create_symlink("hop", link);
    } else {
        fs::create_symlink(target, link);
    }
    Own(link, c.linkOwner);
    AsUnprivileged::GiveAway(folder.Path());
    const std::string other = std::string(c.file) == kModemFileName ? kChannelFileName : kModemFileName;
    const std::optional<std::string> otherBefore = ReadBytes(folder / other);

    const std::string notice = ForeignLinkNotice(folder.Path());
    ModemList list = small_server::Edited();
    FolderSnapshot none;
    const std::string message = SaveMessage(list, folder.Path(), none);

    if (c.refused) {
        const std::string expected =
            UnableToWrite(link) + ": it is a link made by another user to a file that user does not own";
        EXPECT_EQ(message, expected);
        EXPECT_EQ(notice, expected);
        EXPECT_EQ(ReadBytes(target), c.leads == Leads::Nowhere ? std::nullopt : std::optional(Before(c.file)));
        EXPECT_EQ(ReadBytes(folder / other), otherBefore) << "the other file must not be written either";
    } else {
        EXPECT_EQ(message, "");
        EXPECT_EQ(notice, "");
        if (c.leads == Leads::Nowhere) {
            EXPECT_NE(ReadBytes(target).value_or("").find("RingCount=3"), std::string::npos);
        } else {
            EXPECT_EQ(ReadBytes(target), After(c.file));
        }
    }
    EXPECT_TRUE(fs::is_symlink(link));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LinkInAnotherUsersFolder, testing::Values(
    LinkCase{"ToAFileOutside", kChannelFileName, Leads::OutsideTheFolder, Owner::Nobody, Owner::Root, true},
    LinkCase{"ToAFileInside", kChannelFileName, Leads::InsideTheFolder, Owner::Nobody, Owner::Root, true},
    LinkCase{"Dangling", kChannelFileName, Leads::Nowhere, Owner::Nobody, Owner::Root, true},
    LinkCase{"ToALink", kChannelFileName, Leads::ThroughASecondLink, Owner::Nobody, Owner::Root, true},
    LinkCase{"ModemFileToAFileOutside", kModemFileName, Leads::OutsideTheFolder, Owner::Nobody, Owner::Root, true},
    LinkCase{"ToItsOwnersFile", kChannelFileName, Leads::OutsideTheFolder, Owner::Nobody, Owner::Nobody, false},
    LinkCase{"ToItsOwnersFileThroughALink", kChannelFileName, Leads::ThroughASecondLink, Owner::Nobody,
             Owner::Nobody, false},
    LinkCase{"TheSaversOwn", kChannelFileName, Leads::OutsideTheFolder, Owner::Root, Owner::Root, false},
    LinkCase{"TheSaversOwnDangling", kChannelFileName, Leads::Nowhere, Owner::Root, Owner::Root, false}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });
// clang-format on

// The saver's check is about the saver: nobody's own link to nobody's own file,
// saved by nobody, is followed as before.
TEST(LinkInAnotherUsersFolder, AnUnprivilegedSaversOwnLinkIsWrittenThrough) {
    ScratchFolder folder;
    ScratchFolder elsewhere;
    const fs::path target = elsewhere / "OrvekS.real.ini";
    small_server::WriteWithChannelFileLinkedTo(folder.Path(), target);
    if (RunningAsRoot()) {
        AsUnprivileged::GiveAway(folder.Path());
        AsUnprivileged::GiveAway(folder / kModemFileName);
        AsUnprivileged::GiveAway(folder / kChannelFileName);
        AsUnprivileged::GiveAway(elsewhere.Path());
        AsUnprivileged::GiveAway(target);
    }
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    std::string message;
    {
        AsUnprivileged user;
        if (!user.Active()) GTEST_SKIP() << "cannot drop root's privileges";
        message = SaveMessage(list, folder.Path(), seen);
    }
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadBytes(target), small_server::ChannelsAfter());
    EXPECT_TRUE(fs::is_symlink(folder / kChannelFileName));
}

// The link's owner owns the folder its link leads into, and swaps that folder for a
// link to a folder only root may enter in the instant between the save's checks and
// its replacement: the save goes on in the folder it opened, and nothing in the
// other is touched.
TEST(LinkInAnotherUsersFolder, AFolderSwappedForALinkDuringTheSaveLeadsNowhereElse) {
    if (!RunningAsRoot()) GTEST_SKIP() << "needs root to save for, and another user to swap the folder";
    ScratchFolder folder;
    ScratchFolder users;
    ScratchFolder rootOnly;
    ASSERT_EQ(::chmod(rootOnly.Path().c_str(), 0700), 0);
    const fs::path victim = rootOnly / "real.ini";
    WriteBytes(victim, "[Secret]\r\nKey=root's\r\n");
    const fs::path own = users / "own";
    fs::create_directory(own);
    small_server::WriteWithChannelFileLinkedTo(folder.Path(), own / "real.ini");
    for (const fs::path& path : {own, own / "real.ini", folder / kChannelFileName}) AsUnprivileged::GiveAway(path);
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);

    bool swapped = false;
    BeforeNextPlacing("real.ini", [&] {
        swapped = true;
        fs::rename(own, users / "own.before");
        fs::create_directory_symlink(rootOnly.Path(), own);
    });
    const std::string message = SaveMessage(list, folder.Path(), seen);
    BeforeNextPlacing({}, nullptr);

    ASSERT_TRUE(swapped) << "the save never reached its replacement";
    EXPECT_EQ(ReadBytes(victim), "[Secret]\r\nKey=root's\r\n");
    EXPECT_EQ(NamesIn(rootOnly.Path()), std::set<std::string>{"real.ini"});
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadBytes(users / "own.before" / "real.ini"), small_server::ChannelsAfter());
}

}  // namespace
#endif
