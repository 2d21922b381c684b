// The server (or an administrator's editor) may change OrvekS.ini while the window
// is open: a save edits the file as it is then, not a copy from load time. And a
// save with nothing edited changes no byte.
#include <gtest/gtest.h>

#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "BigServer.h"
#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"
#include "ini/SectionsGone.h"

namespace fs = std::filesystem;

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Runs `edit` in another process where there are processes to fork.
void InAnotherProcess(const std::function<void()>& edit) {
#ifndef _WIN32
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            edit();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
#else
    edit();
#endif
}

struct OtherEdit {
    const char* label;
    std::function<std::string(const std::string&)> change;  // of the channel file as loaded
    bool replaceFile;  // written to a new file renamed over the old one, as editors do
    bool keepStamp;    // same size, and the modification time put back
};

std::vector<OtherEdit> OtherEdits() {
    // clang-format off
    return {
        {"KeyOfASectionWeNeverWrite", [](const std::string& t) { return Replaced(t, "Name=Orvek", "Name=Orvek-2"); }, false,
         false},
        {"KeyWeNeverWriteInOurChannel",
         [](const std::string& t) { return Replaced(t, "Script=dial.scr", "Script=answer.scr"); }, false, false},
        {"SectionAdded", [](const std::string& t) { return t + "[Channels\\Com9]\r\nModem=Other\r\n"; }, false, false},
        {"SectionAddedBeforeOurs",
         [](const std::string& t) { return Replaced(t, "[Channels\\Com1]", "[Log]\r\nLevel=3\r\n[Channels\\Com1]"); }, false,
         false},
        {"FileReplacedByAnEditor", [](const std::string& t) { return Replaced(t, "Name=Orvek", "Name=Orvek-2"); }, true,
         false},
        {"SameSizeAndTimeStamp", [](const std::string& t) { return Replaced(t, "Name=Orvek", "Name=Ovrek"); }, false, true},
    };
    // clang-format on
}

void PrintTo(const OtherEdit& e, std::ostream* os) { *os << e.label; }

class AnotherProgram : public testing::TestWithParam<OtherEdit> {};

TEST_P(AnotherProgram, EditBetweenLoadAndSaveIsKept) {
    const OtherEdit& e = GetParam();
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    const fs::path channels = folder / kChannelFileName;
    const std::string edited = e.change(small_server::ChannelsBefore());
    InAnotherProcess([&] {
        const auto stamp = fs::last_write_time(channels);
        if (e.replaceFile) {
            WriteBytes(folder / "OrvekS.ini.new", edited);
            fs::rename(folder / "OrvekS.ini.new", channels);
        } else {
            WriteBytes(channels, edited);
        }
        if (e.keepStamp) fs::last_write_time(channels, stamp);
    });

    ASSERT_EQ(SaveMessage(list, folder.Path(), seen), "");

    EXPECT_EQ(ReadBytes(channels), Replaced(edited, "RingCount=1\r\n", "RingCount=3\r\n"));
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsAfter());
}

INSTANTIATE_TEST_SUITE_P(Table, AnotherProgram, testing::ValuesIn(OtherEdits()),
                         [](const testing::TestParamInfo<OtherEdit>& info) { return std::string(info.param.label); });

struct Snapshot {
    std::optional<std::string> bytes;
    fs::file_time_type stamp;
#ifndef _WIN32
    ino_t inode = 0;
#endif
    bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* os) {
    *os << "modified " << s.stamp.time_since_epoch().count();
#ifndef _WIN32
    *os << ", inode " << s.inode;
#endif
    *os << ", bytes " << testing::PrintToString(s.bytes);
}

Snapshot Take(const fs::path& file) {
    Snapshot s{ReadBytes(file), fs::last_write_time(file)};
#ifndef _WIN32
    struct stat st {};
    ::stat(file.c_str(), &st);
    s.inode = st.st_ino;
#endif
    return s;
}

// Not a byte, not the time stamp, not the file itself: a save of what was loaded
// writes nothing, the first after the load and every one after it.
TEST(RepeatedSave, ChangesNoByteOfABigFolder) {
    ScratchFolder folder;
    WriteBytes(folder / kModemFileName, big_server::ModemFile(big_server::InitialCmdInits()));
    WriteBytes(folder / kChannelFileName, big_server::ChannelFile(big_server::InitialRingCounts()));
    const Snapshot modems = Take(folder / kModemFileName);
    const Snapshot channels = Take(folder / kChannelFileName);
    ModemList list;
    FolderSnapshot seen = LoadModems(list, folder.Path());
    ASSERT_EQ(list.Count(), big_server::kBoundModems);
    for (int save = 0; save < 2; ++save) {
        SaveModems(list, folder.Path(), seen);
        EXPECT_EQ(Take(folder / kModemFileName), modems) << "save " << save;
        EXPECT_EQ(Take(folder / kChannelFileName), channels) << "save " << save;
    }
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{kModemFileName, kChannelFileName}));
}

TEST(RepeatedSave, SecondSaveAfterAnEditChangesNothingMore) {
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    SaveModems(list, folder.Path(), seen);
    const Snapshot modems = Take(folder / kModemFileName);
    const Snapshot channels = Take(folder / kChannelFileName);
    SaveModems(list, folder.Path(), seen);
    EXPECT_EQ(Take(folder / kModemFileName), modems);
    EXPECT_EQ(Take(folder / kChannelFileName), channels);
    EXPECT_EQ(modems.bytes, small_server::ModemsAfter());
    EXPECT_EQ(channels.bytes, small_server::ChannelsAfter());
}

// A section the load saw and another program then removed for good is no file cut
// short in the middle of a rewrite, which waiting would make whole: the save
// refuses, naming the file and the section, until the folder is loaded again,
// which takes the file as it is then. Neither file is written.
struct RemovedCase {
    const char* label;
    const char* file;
    std::string extra;    // the section the load sees and the other program removes
    std::string section;  // its name
};

void PrintTo(const RemovedCase& c, std::ostream* os) { *os << c.label; }

class RemovedSection : public testing::TestWithParam<RemovedCase> {};

TEST_P(RemovedSection, RefusesNamingItUntilTheNextLoad) {
    const RemovedCase& c = GetParam();
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    const fs::path file = folder / c.file;
    const std::string before = ReadBytes(file).value();
    WriteBytes(file, before + c.extra);
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    InAnotherProcess([&] { WriteBytes(file, before); });

    try {
        SaveModems(list, folder.Path(), seen);
        ADD_FAILURE() << "the save went ahead";
    } catch (const SectionsGone& gone) {
        EXPECT_EQ(gone.File(), file);
        EXPECT_EQ(gone.Sections(), std::vector<std::string>{c.section});
        EXPECT_EQ(std::string(gone.what()), UnableToWrite(file) + ": another program has removed the section \"" +
                                                c.section + "\" from it since it was read");
    }
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), small_server::ChannelsBefore());
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsBefore()) << "refused before either write";
    EXPECT_NE(SaveMessage(list, folder.Path(), seen), "") << "a second save is refused as well";

    ModemList reloaded;
    seen = LoadModems(reloaded, folder.Path());
    EXPECT_EQ(SaveMessage(list, folder.Path(), seen), "");
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), small_server::ChannelsAfter());
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsAfter());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, RemovedSection,
    testing::Values(RemovedCase{"FromTheChannelFile", kChannelFileName, "[Extra]\r\nX=1\r\n", "Extra"},
                    RemovedCase{"FromTheModemFile", kModemFileName,
                                small_server::ServerBytes("[Запасной]\nPort=4\n"), "Запасной"}),
    [](const testing::TestParamInfo<RemovedCase>& info) { return std::string(info.param.label); });
// clang-format on

// What a save wrote is what the next one holds the files to: a channel the save
// added and another program then removed is refused as removed. Only a snapshot
// that never saw it (here an empty one, which takes the files as they are) writes
// the channel again.
TEST(RemovedSection, AddedByTheLastSaveIsHeldToByTheNext) {
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    const fs::path channels = folder / kChannelFileName;
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    list.SetField(0, fPort, "5");
    ASSERT_EQ(SaveMessage(list, folder.Path(), seen), "");
    const std::string saved = ReadBytes(channels).value();
    ASSERT_NE(saved.find("[Channels\\Com5]"), std::string::npos);
    InAnotherProcess([&] { WriteBytes(channels, small_server::ChannelsAfter()); });
    list.SetField(0, fRingCount, "7");

    EXPECT_EQ(SaveMessage(list, folder.Path(), seen),
              UnableToWrite(channels) +
                  ": another program has removed the section \"Channels\\Com5\" from it since it "
                  "was read");
    EXPECT_EQ(ReadBytes(channels), small_server::ChannelsAfter());

    FolderSnapshot none;
    EXPECT_EQ(SaveMessage(list, folder.Path(), none), "");
    EXPECT_NE(ReadBytes(channels).value().find("[Channels\\Com5]"), std::string::npos);
}

}  // namespace
