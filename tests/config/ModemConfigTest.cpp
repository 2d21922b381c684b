/*
 * Checks how the two ini files of a server folder become a ModemList and are written back, down to
 * the byte. A load takes the modems from Modems.ini, keeps those that a channel section of
 * OrvekS.ini names, and adds that section's line settings. The snapshot it returns is handed to
 * the save that follows, while saves with no load before them pass a default one. Save tests work
 * on a copy of a fixture or in a fresh folder, and build the expected bytes by editing the
 * fixture's text, so that an unintended change elsewhere in a file shows as well.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "config/ModemConfig.h"
#include "config/ModemDefaults.h"
#include "config/SaveRefusal.h"
#include "ini/IniError.h"

namespace fs = std::filesystem;

namespace {

// The Windows-1251 bytes of the Cyrillic names the fixtures use.
constexpr const char* kEmptyNameBytes = "\xcf\xf3\xf1\xf2\xee\xe9";  // Пустой
constexpr const char* kModemBBytes = "\xcc\xee\xe4\xe5\xec \xc1";    // Модем Б

std::vector<std::string> Names(const ModemList& list) {
    std::vector<std::string> names;
    for (const ModemEntry& entry : list) names.push_back(entry.name);
    return names;
}

// `seen`, when given, takes what the load found, for the saves after it.
ModemList Load(const fs::path& folder, FolderSnapshot* seen = nullptr) {
    ModemList list;
    FolderSnapshot found = LoadModems(list, folder);
    if (seen) *seen = std::move(found);
    return list;
}

// The values go by field index, which is not the order in which a save writes the keys: the
// connect time is the eleventh value here but the third key in the file, and the line comes before
// the mode here but after it there. Values left out are empty strings.
ModemEntry Entry(std::string name, std::array<std::string, kModemFieldCount> fields) {
    return ModemEntry{std::move(name), std::move(fields)};
}

// The original with one exact occurrence of `from` replaced.
std::string Replaced(const std::string& original, const std::string& from, const std::string& to) {
    // Expectations are used here because a fatal assertion cannot stand in a function that returns
    // a value; a missing text is recorded and the original goes back unchanged. In that case `at +
    // 1` wraps to 0, the second search finds nothing either, and only the one failure is reported.
    const std::size_t at = original.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(original.find(from, at + 1), std::string::npos) << "more than one " << from;
    if (at == std::string::npos) return original;
    return original.substr(0, at) + to + original.substr(at + from.size());
}

// The anchor must occur exactly once, as Replaced demands; it is kept and the text goes directly
// behind it.
std::string InsertedAfter(const std::string& original, const std::string& anchor, const std::string& text) {
    return Replaced(original, anchor, anchor + text);
}

// A modem section as a save creates it; the values are given in the order the
// keys are written.
std::string NewModemSection(std::string_view nameBytes, std::array<std::string_view, 14> v) {
    return CrlfLines({"[" + std::string(nameBytes) + "]"}) +
           CrlfLines({"Port=" + std::string(v[0]), "Baud=" + std::string(v[1]), "ConnectTime=" + std::string(v[2]),
                      "LockDTE=" + std::string(v[3]), "CheckDCD=" + std::string(v[4]),
                      "HwFlowCtrl=" + std::string(v[5]), "CmdInit=" + std::string(v[6]),
                      "CmdLeasedLine=" + std::string(v[7]), "CmdNoDialTone=" + std::string(v[8]),
                      "CmdCheckDialTone=" + std::string(v[9]), "CmdDialPrefix=" + std::string(v[10]),
                      "CmdDialSufix=" + std::string(v[11]), "CmdAnswer=" + std::string(v[12]),
                      "CmdHangUp=" + std::string(v[13])});
}

// These are the values of a new entry in written order. The flow control is a parameter because
// its default depends on where the entry came from: a new entry has 0, while one loaded from a
// section without that key has 1.
std::string DefaultModemSection(std::string_view nameBytes, std::string_view port, std::string_view hw = "0") {
    return NewModemSection(nameBytes, {port, "115200", "60", "1", "1", hw, "AT&F^M", "AT&L1^M", "ATX1^M", "^M", "ATDP",
                                       "ATA^M", "ATDP1^M", "ATH^M"});
}

// The name has to be in Windows-1251 bytes already, as it is compared with the raw file. Mode
// stands before Line, as the save writes them.
std::string NewChannelSection(std::string_view port, std::string_view modemBytes, std::string_view mode,
                              std::string_view line, std::string_view rings, std::string_view checkTime) {
    return "[Channels\\Com" + std::string(port) + "]\r\n" +
           CrlfLines({"Modem=" + std::string(modemBytes), "Mode=" + std::string(mode), "Line=" + std::string(line),
                      "RingCount=" + std::string(rings), "CheckLineTime=" + std::string(checkTime)});
}

// Moves a file's modification time into the past so that any rewrite shows.
fs::file_time_type Age(const fs::path& file) {
    // The new time is the file's own moved by whole hours, so the file system can store it exactly
    // and a later test for equality holds. Two days is far more than the coarseness of any file
    // clock, so a rewrite cannot land on the same time.
    const fs::file_time_type old = fs::last_write_time(file) - std::chrono::hours(48);
    fs::last_write_time(file, old);
    return old;
}

// ---------------------------------------------------------------- paths

struct PathCase {
    const char* folder;
    const char* modemFile;
};

class FilePathTest : public testing::TestWithParam<PathCase> {};

// Covers folders that end in a separator, such as a root, as well as those that do not, and the
// empty folder, which gives a bare file name and so a path relative to the current folder.
TEST_P(FilePathTest, JoinsWithOneSeparator) {
    // Paths are compared element by element, so the row written as orvek/Modems.ini also holds on
    // Windows, where the join puts a backslash.
    EXPECT_EQ(ModemFilePath(GetParam().folder), fs::path(GetParam().modemFile));
    EXPECT_EQ(ChannelFilePath(GetParam().folder).filename(), fs::path("OrvekS.ini"));
    // The channel file needs no column of its own: its name is fixed and it must lie in the same
    // folder as the modem file.
    EXPECT_EQ(ChannelFilePath(GetParam().folder).parent_path(), ModemFilePath(GetParam().folder).parent_path());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FilePathTest,
                         testing::Values(
#ifdef _WIN32
                             PathCase{"C:", "C:\\Modems.ini"}, PathCase{"C:\\", "C:\\Modems.ini"},
                             PathCase{"\\\\server\\share", "\\\\server\\share\\Modems.ini"},
                             PathCase{"D:\\Orvek", "D:\\Orvek\\Modems.ini"},
#else
                             PathCase{"/srv/orvek", "/srv/orvek/Modems.ini"}, PathCase{"/", "/Modems.ini"},
                             PathCase{"//srv", "//srv/Modems.ini"},
#endif
                             PathCase{"orvek", "orvek/Modems.ini"}, PathCase{"", "Modems.ini"}));
// clang-format on

// ---------------------------------------------------------------- loading

TEST(LoadModems, ShowsTheBoundModemsInModemFileOrder) {
    const ModemList list = Load(FixturePath("bound"));
    // B is named by no channel: "b" differs in case, and case counts.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "Модем В"}));
    EXPECT_EQ(list.SelectedIndex(), 0);
}

TEST(LoadModems, ReadsEveryFieldAsTheFileHoldsIt) {
    // Fields are carried as text and not as numbers: the connect time 090 keeps its leading zero,
    // and $1C200 and -3 pass through untouched. A load that converted them would make a later save
    // rewrite lines nobody edited.
    const ModemList list = Load(FixturePath("bound"));
    ASSERT_EQ(list.Count(), 2);
    // A's line settings come from Channels\Com3, the first of the two sections naming it.
    EXPECT_EQ(list.At(0), Entry("A", {"3", "57600", "AT&F&C1^M", "ATH0^M", "AT&L1^M", "ATX3^M", "ATDT", "^M", "ATA^M",
                                      "ATDP1^M", "090", "1", "0", "0", "Leased", "Client", "3", "10"}));
    // Values of the wrong form are loaded as they stand.
    EXPECT_EQ(list.At(1), Entry("Модем В", {"5", "$1C200", "ATZ^M", "ATH^M", "AT&L1^M", "ATX1^M", "ATDP", "^M", "ATA^M",
                                            "ATDP1^M", "60", "2", "1", "-3", "Dialup", "Dual", "0", "5"}));
}

// A section with nothing but its header is still a modem as long as a channel names it. Each
// absent key gets its own load default, and the flow control's is 1 here, not the 0 of a new
// entry.
TEST(LoadModems, SectionWithoutKeysGetsTheMissingOnLoadValues) {
    const ModemList list = Load(FixturePath("nokeys"));
    ASSERT_EQ(Names(list), std::vector<std::string>{"Пустой"});
    EXPECT_EQ(list.At(0), Entry("Пустой", {"1", "115200", "AT&F^M", "ATH^M", "AT&L1^M", "ATX1^M", "ATDP", "^M", "ATA^M",
                                           "ATDP1^M", "60", "1", "1", "1", "Dialup", "Server", "1", "0"}));
}

// The modem is on port 2, but the section that names it belongs to another port. Without the
// fallback to such a section the modem would be dropped from the list altogether.
TEST(LoadModems, ChannelOfAnotherPortStillSuppliesTheLineSettings) {
    const ModemList list = Load(FixturePath("elsewhere"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)[fPort], "2");
    EXPECT_EQ(list.At(0)[fLine], "Leased");
    EXPECT_EQ(list.At(0)[fMode], "Client");
    EXPECT_EQ(list.At(0)[fRingCount], "4");
    EXPECT_EQ(list.At(0)[fCheckLineTime], "20");
}

// Which of the channel sections naming a modem supplies its line settings: that of
// its own port when it names the modem, else the first in file order. A modem
// moved to another port and saved is named by both, and the new one holds what
// the user set there.
struct ChannelChoiceCase {
    const char* label;
    const char* port;      // of modem A
    const char* channels;  // the channel file, CRLF
    const char* line;      // what A reads
};

void PrintTo(const ChannelChoiceCase& c, std::ostream* os) { *os << c.label; }

class ChannelChoiceTest : public testing::TestWithParam<ChannelChoiceCase> {};

// The two sections differ in their Line value, so what A reads tells which one was used. In
// OwnPortNamesAnother, Com1 names B, so A falls back to Com9 and reads Manual. In PortNotANumber
// the port text x is simply put behind Channels\Com, and the section Comx is found like any other.
TEST_P(ChannelChoiceTest, OwnPortFirstThenFileOrder) {
    TestFolder folder;
    // Only the port is given; A's other modem fields take their load defaults and play no part in
    // the choice.
    WriteBytes(folder.Path() / "Modems.ini", CrlfLines({"[A]", std::string("Port=") + GetParam().port}));
    WriteBytes(folder.Path() / "OrvekS.ini", GetParam().channels);
    const ModemList list = Load(folder.Path());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)[fLine], GetParam().line);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelChoiceTest,
    testing::Values(
        ChannelChoiceCase{"OwnPortAfterAnother", "1",
                          "[Channels\\Com9]\r\nModem=A\r\nLine=Manual\r\n[Channels\\Com1]\r\nModem=A\r\nLine=Leased\r\n",
                          "Leased"},
        ChannelChoiceCase{"OwnPortInOtherCase", "1",
                          "[Channels\\Com9]\r\nModem=A\r\nLine=Manual\r\n[CHANNELS\\com1]\r\nModem=A\r\nLine=Leased\r\n",
                          "Leased"},
        ChannelChoiceCase{"OwnPortNamesAnother", "1",
                          "[Channels\\Com9]\r\nModem=A\r\nLine=Manual\r\n[Channels\\Com1]\r\nModem=B\r\nLine=Leased\r\n",
                          "Manual"},
        ChannelChoiceCase{"OwnPortNamesItInOtherCase", "1",
                          "[Channels\\Com9]\r\nModem=A\r\nLine=Manual\r\n[Channels\\Com1]\r\nModem=a\r\nLine=Leased\r\n",
                          "Manual"},
        ChannelChoiceCase{"NoOwnPortSection", "2",
                          "[Channels\\Com9]\r\nModem=A\r\nLine=Manual\r\n[Channels\\Com1]\r\nModem=A\r\nLine=Leased\r\n",
                          "Manual"},
        ChannelChoiceCase{"PortNotANumber", "x",
                          "[Channels\\Com9]\r\nModem=A\r\nLine=Manual\r\n[Channels\\Comx]\r\nModem=A\r\nLine=Leased\r\n",
                          "Leased"}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

struct BindCase {
    const char* modemLine;  // the Modem line of the only channel section
    bool binds;
};

class LoadBindingTest : public testing::TestWithParam<BindCase> {};

// The key may be in any case and blanks around the value are dropped, so "modem = Modem 1 " binds.
// The value itself has to match in full and in case: "Modem 1x", "Modem" and "MODEM 1" do not, and
// a line behind a semicolon is a comment.
TEST_P(LoadBindingTest, ModemValueMustEqualTheNameCaseIncluded) {
    TestFolder folder;
    WriteBytes(folder.Path() / "Modems.ini", CrlfLines({"[Modem 1]", "Port=1"}));
    WriteBytes(folder.Path() / "OrvekS.ini", CrlfLines({"[Channels\\Com1]", GetParam().modemLine}));
    EXPECT_EQ(Load(folder.Path()).Count(), GetParam().binds ? 1 : 0) << GetParam().modemLine;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LoadBindingTest,
                         testing::Values(BindCase{"Modem=Modem 1", true}, BindCase{"modem = Modem 1 ", true},
                                         BindCase{"Modem=modem 1", false}, BindCase{"Modem=MODEM 1", false},
                                         BindCase{"Modem=Modem 1x", false}, BindCase{"Modem=Modem", false},
                                         BindCase{"Modem=", false}, BindCase{"Modem", false},
                                         BindCase{";Modem=Modem 1", false}));
// clang-format on

struct MissingCase {
    const char* name;
    bool modemFile;
    const char* channelBytes;  // null: no channel file
};

class LoadMissingTest : public testing::TestWithParam<MissingCase> {};

// Both files are needed for an entry to appear: modems without a channel are dropped, and a
// channel without its modem section has nothing to list. A Modem line above the first header
// belongs to no section and binds nothing either.
TEST_P(LoadMissingTest, NothingToShow) {
    TestFolder folder;
    if (GetParam().modemFile) WriteBytes(folder.Path() / "Modems.ini", CrlfLines({"[A]", "Port=1"}));
    if (GetParam().channelBytes) WriteBytes(folder.Path() / "OrvekS.ini", GetParam().channelBytes);
    ModemList list;
    LoadModems(list, folder.Path());
    EXPECT_TRUE(list.Empty());
    // An empty list has no selection; the first entry is selected only when there is one.
    EXPECT_EQ(list.SelectedIndex(), -1);
    // Fails only when the case wrote no channel file and one is there after the load, that is,
    // when reading created it.
    EXPECT_FALSE(fs::exists(folder.Path() / "OrvekS.ini") && !GetParam().channelBytes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LoadMissingTest,
                         testing::Values(MissingCase{"no channel file", true, nullptr},
                                         MissingCase{"empty channel file", true, ""},
                                         MissingCase{"no sections", true, "Modem=A\r\n"},
                                         MissingCase{"no modem file", false, "[Channels\\Com1]\r\nModem=A\r\n"},
                                         MissingCase{"neither file", false, nullptr}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "no
                             // channel file" becomes no_channel_file.
                             for (char& c : name) if (c == ' ') c = '_';
                             return name;
                         });
// clang-format on

TEST(LoadModems, AppendsToTheListAndSelectsTheFirst) {
    // X is in neither file, yet it stays in front and becomes the selected entry: a load adds to
    // what the list holds and selects position 0 of the whole list, not the first entry it added.
    // A caller that wants a clean list must start with a new one.
    ModemList list;
    list.Append(Entry("X", {}));
    LoadModems(list, FixturePath("bound"));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"X", "A", "Модем В"}));
    EXPECT_EQ(list.SelectedIndex(), 0);
    LoadModems(list, FixturePath("single"));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"X", "A", "Модем В", "M"}));
}

// The fixture without keys is the telling one: the load fills in defaults for every key that is
// absent, and these must stay in memory until a save.
TEST(LoadModems, ChangesNothingOnDisk) {
    TestFolder root;
    const fs::path folder = root.CopyFixture("nokeys");
    const fs::file_time_type modemsTime = Age(folder / "Modems.ini");
    Load(folder);
    EXPECT_EQ(ReadBytes(folder / "Modems.ini"), ReadBytes(FixturePath("nokeys") / "Modems.ini").value());
    EXPECT_EQ(fs::last_write_time(folder / "Modems.ini"), modemsTime);
    EXPECT_EQ(ReadBytes(folder / "OrvekS.ini"), ReadBytes(FixturePath("nokeys") / "OrvekS.ini").value());
}

// ---------------------------------------------------------------- saving

class UneditedSaveTest : public testing::TestWithParam<const char*> {};

// Only fixtures whose keys are complete and whose modems are on their own ports can pass this. An
// unedited save of "nokeys" adds the missing keys, and one of "elsewhere" adds a channel section,
// as the tests below expect.
TEST_P(UneditedSaveTest, ChangesNoByteAndRewritesNothing) {
    TestFolder root;
    const fs::path folder = root.CopyFixture(GetParam());
    // The files are aged before the load, so that neither of them changes between the load and the
    // save.
    const fs::file_time_type modemsTime = Age(folder / "Modems.ini");
    const fs::file_time_type channelsTime = Age(folder / "OrvekS.ini");
    FolderSnapshot seen;
    ModemList list = Load(folder, &seen);
    ASSERT_FALSE(list.Empty());
    SaveModems(list, folder, seen);
    EXPECT_EQ(ReadBytes(folder / "Modems.ini"), ReadBytes(FixturePath(GetParam()) / "Modems.ini"));
    EXPECT_EQ(ReadBytes(folder / "OrvekS.ini"), ReadBytes(FixturePath(GetParam()) / "OrvekS.ini"));
    EXPECT_EQ(fs::last_write_time(folder / "Modems.ini"), modemsTime);
    EXPECT_EQ(fs::last_write_time(folder / "OrvekS.ini"), channelsTime);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UneditedSaveTest, testing::Values("bound", "single"));

// Four fields are edited over two modems, and each must show as one replaced line. The
// replacements below also fail if such a line occurs twice, so a change in the wrong section
// cannot be missed.
TEST(SaveModems, EditsChangeOnlyTheirOwnLines) {
    TestFolder root;
    const fs::path folder = root.CopyFixture("bound");
    FolderSnapshot seen;
    ModemList list = Load(folder, &seen);
    ASSERT_EQ(list.Count(), 2);
    list.SetField(0, fCmdInit, "AT&F^M");
    list.SetField(0, fLine, "Manual");
    list.SetField(1, fCmdInit, "ATI^M");
    list.SetField(1, fRingCount, "2");
    list.Select(1);
    SaveModems(list, folder, seen);

    std::string modems = ReadBytes(FixturePath("bound") / "Modems.ini").value();
    modems = Replaced(modems, "CmdInit=AT&F&C1^M\r\n", "CmdInit=AT&F^M\r\n");
    // The old value stood in quotes in the file; the new one is written without them. Values that
    // were not edited keep their lines whole.
    modems = Replaced(modems, "CmdInit=\"ATZ^M\"\r\n", "CmdInit=ATI^M\r\n");
    EXPECT_EQ(ReadBytes(folder / "Modems.ini"), modems);
    // The server's own keys, comment lines and the second section naming A stay.
    std::string channels = ReadBytes(FixturePath("bound") / "OrvekS.ini").value();
    channels = Replaced(channels, "Line=Leased\r\n", "Line=Manual\r\n");
    // The ring count of 0 belongs to the second modem, so this line shows that its edit went to
    // its own channel section and not to the first modem's.
    channels = Replaced(channels, "RingCount=0\r\n", "RingCount=2\r\n");
    EXPECT_EQ(ReadBytes(folder / "OrvekS.ini"), channels);
    EXPECT_EQ(list.SelectedIndex(), 1);  // the selection is the window's
}

TEST(SaveModems, AddsMissingKeysAtTheEndOfTheirSections) {
    TestFolder root;
    const fs::path folder = root.CopyFixture("nokeys");
    FolderSnapshot seen;
    ModemList list = Load(folder, &seen);
    SaveModems(list, folder, seen);
    const std::string header = "[" + std::string(kEmptyNameBytes) + "]\r\n";
    // The section is already in the file, so the header is cut off the full text and only the key
    // lines are inserted behind it. The flow control is written as 1, the value the load supplied.
    const std::string modems = InsertedAfter(ReadBytes(FixturePath("nokeys") / "Modems.ini").value(), header,
                                             DefaultModemSection(kEmptyNameBytes, "1", "1").substr(header.size()));
    EXPECT_EQ(ReadBytes(folder / "Modems.ini"), modems);
    // The channel section already has its Modem line, so only the other four keys are added. They
    // go to the end of the file because the section is the last one in it.
    EXPECT_EQ(ReadBytes(folder / "OrvekS.ini"),
              ReadBytes(FixturePath("nokeys") / "OrvekS.ini").value() +
                  CrlfLines({"Mode=Server", "Line=Dialup", "RingCount=1", "CheckLineTime=0"}));
}

// The settings were read from another port's section but are written under the modem's own port,
// Channels\Com2. That section does not exist yet, so it is added whole, and the old one still
// names the modem afterwards.
TEST(SaveModems, WritesTheChannelOfThePortAndLeavesTheOneItWasReadFrom) {
    TestFolder root;
    const fs::path folder = root.CopyFixture("elsewhere");
    FolderSnapshot seen;
    ModemList list = Load(folder, &seen);
    SaveModems(list, folder, seen);
    EXPECT_EQ(ReadBytes(folder / "Modems.ini"), ReadBytes(FixturePath("elsewhere") / "Modems.ini").value());
    // The file ended without a line break; the new section starts on a line of its own.
    EXPECT_EQ(ReadBytes(folder / "OrvekS.ini"), ReadBytes(FixturePath("elsewhere") / "OrvekS.ini").value() + "\r\n" +
                                                    NewChannelSection("2", "Modem 1", "Client", "Leased", "4", "20"));
}

TEST(SaveModems, PortMoveAppendsTheNewChannelAndKeepsTheOld) {
    TestFolder root;
    const fs::path folder = root.CopyFixture("single");
    FolderSnapshot seen;
    ModemList list = Load(folder, &seen);
    ASSERT_EQ(list.Count(), 1);
    // The port goes from 3 to 5, so Modems.ini changes in one line, while OrvekS.ini gets a whole
    // new section for Com5 and keeps Com3 as it was, with the old line setting.
    list.SetField(0, fPort, "5");
    list.SetField(0, fLine, "Leased");
    SaveModems(list, folder, seen);
    EXPECT_EQ(ReadBytes(folder / "Modems.ini"),
              Replaced(ReadBytes(FixturePath("single") / "Modems.ini").value(), "Port=3\r\n", "Port=5\r\n"));
    EXPECT_EQ(ReadBytes(folder / "OrvekS.ini"), ReadBytes(FixturePath("single") / "OrvekS.ini").value() +
                                                    NewChannelSection("5", "M", "Server", "Leased", "1", "0"));
    // Channels\Com3 comes first in the file and still names M, but M's own port is 5.
    const ModemList reloaded = Load(folder, &seen);
    ASSERT_EQ(reloaded.Count(), 1);
    EXPECT_EQ(reloaded.At(0)[fPort], "5");
    EXPECT_EQ(reloaded.At(0)[fLine], "Leased");
    // And a second save changes nothing more.
    const std::string channels = ReadBytes(folder / "OrvekS.ini").value();
    ModemList again = reloaded;
    // `seen` was filled anew by the reload, so this save starts from the files as the first save
    // left them and not as the fixture had them.
    SaveModems(again, folder, seen);
    EXPECT_EQ(ReadBytes(folder / "OrvekS.ini"), channels);
}

// A section is found by the entry's name, so the new name gets a full section of its own, with
// port 3 carried over. The channel section is found by the port and only has its Modem line
// changed. That leaves the old section M named by no channel, which is why the reload lists the
// new name alone.
TEST(SaveModems, RenameAddsASectionAndKeepsTheOldOne) {
    TestFolder root;
    const fs::path folder = root.CopyFixture("single");
    FolderSnapshot seen;
    ModemList list = Load(folder, &seen);
    ASSERT_EQ(list.Count(), 1);
    list.SetName(0, "Модем Б");
    SaveModems(list, folder, seen);
    EXPECT_EQ(ReadBytes(folder / "Modems.ini"),
              ReadBytes(FixturePath("single") / "Modems.ini").value() + DefaultModemSection(kModemBBytes, "3"));
    EXPECT_EQ(ReadBytes(folder / "OrvekS.ini"), Replaced(ReadBytes(FixturePath("single") / "OrvekS.ini").value(),
                                                         "Modem=M\r\n", "Modem=" + std::string(kModemBBytes) + "\r\n"));
    EXPECT_EQ(Names(Load(folder)), std::vector<std::string>{"Модем Б"});
}

// `reloaded` holds the names that a load gives back, which can be fewer than the entries saved
// when two of them share a port.
struct FreshCase {
    const char* name;
    std::vector<ModemEntry> entries;
    std::string modems;
    std::string channels;
    std::vector<std::string> reloaded;
};

void PrintTo(const FreshCase& c, std::ostream* os) { *os << c.name; }

// The entry is taken by value, so the one passed in stays as it was; the fields are set in the
// order given.
ModemEntry Changed(ModemEntry entry, std::string name, std::initializer_list<std::pair<int, std::string>> fields) {
    entry.name = std::move(name);
    for (const auto& [field, value] : fields) entry[field] = value;
    return entry;
}

// Gives "Modem 1" on port 1. A second entry in the same list therefore needs another name, or the
// save is refused, and another port, or both write the same channel section.
ModemEntry NewEntry() { return NewModemEntry(1, {1, 2}); }

// In SamePort, X and Y each get a modem section, but both write Channels\Com2 and the later one
// wins in every key: X's Leased and 5 are replaced by Y's Dialup and 1, and only Y is bound on
// reload. In EmptyPort nothing follows Com in the section name, and the modem still loads back.
std::vector<FreshCase> FreshCases() {
    // clang-format off
    return {
        {"NewEntry", {NewEntry()},
         CrlfLines({"[Modem 1]", "Port=1", "Baud=115200", "ConnectTime=60", "LockDTE=1", "CheckDCD=1", "HwFlowCtrl=0",
                    "CmdInit=AT&F^M", "CmdLeasedLine=AT&L1^M", "CmdNoDialTone=ATX1^M", "CmdCheckDialTone=^M",
                    "CmdDialPrefix=ATDP", "CmdDialSufix=ATA^M", "CmdAnswer=ATDP1^M", "CmdHangUp=ATH^M"}),
         CrlfLines({"[Channels\\Com1]", "Modem=Modem 1", "Mode=Server", "Line=Dialup", "RingCount=1",
                    "CheckLineTime=0"}),
         {"Modem 1"}},
        {"SamePort",
         {Changed(NewEntry(), "X", {{fPort, "2"}, {fLine, "Leased"}, {fRingCount, "5"}}),
          Changed(NewEntry(), "Y", {{fPort, "2"}, {fMode, "Dual"}})},
         DefaultModemSection("X", "2") + DefaultModemSection("Y", "2"),
         NewChannelSection("2", "Y", "Dual", "Dialup", "1", "0"),
         {"Y"}},
        {"EmptyPort",
         {Changed(NewEntry(), "Без порта", {{fPort, ""}})},
         DefaultModemSection("\xc1\xe5\xe7 \xef\xee\xf0\xf2\xe0", ""),
         NewChannelSection("", "\xc1\xe5\xe7 \xef\xee\xf0\xf2\xe0", "Server", "Dialup", "1", "0"),
         {"Без порта"}},
        {"CyrillicValues",
         {Changed(NewEntry(), "Модем Б", {{fCmdInit, "ATZ ; сброс^M"}, {fLine, "Выделенная"}})},
         NewModemSection(kModemBBytes, {"1", "115200", "60", "1", "1", "0", "ATZ ; \xf1\xe1\xf0\xee\xf1^M", "AT&L1^M",
                                        "ATX1^M", "^M", "ATDP", "ATA^M", "ATDP1^M", "ATH^M"}),
         NewChannelSection("1", kModemBBytes, "Server", "\xc2\xfb\xe4\xe5\xeb\xe5\xed\xed\xe0\xff", "1", "0"),
         {"Модем Б"}},
    };
    // clang-format on
}

class FreshSaveTest : public testing::TestWithParam<FreshCase> {};

TEST_P(FreshSaveTest, CreatesBothFilesInWriteOrder) {
    const FreshCase& c = GetParam();
    TestFolder folder;
    ModemList list;
    for (const ModemEntry& entry : c.entries) list.Append(entry);
    // A default snapshot fits here, as there was no load and the folder holds neither file.
    FolderSnapshot none;
    SaveModems(list, folder.Path(), none);
    EXPECT_EQ(ReadBytes(folder.Path() / "Modems.ini"), c.modems);
    EXPECT_EQ(ReadBytes(folder.Path() / "OrvekS.ini"), c.channels);
    EXPECT_EQ(list.SelectedIndex(), -1);  // the selection is the window's
    // Reading the files back checks that the written names survive the way through Windows-1251,
    // and that each listed modem is bound by its channel.
    EXPECT_EQ(Names(Load(folder.Path())), c.reloaded);
}

INSTANTIATE_TEST_SUITE_P(Table, FreshSaveTest, testing::ValuesIn(FreshCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty list does not mean that the modems are to be deleted: sections already in the files
// stay, and neither file is touched.
TEST(SaveModems, EmptyListWritesNothing) {
    TestFolder root;
    const fs::path folder = root.CopyFixture("bound");
    const fs::file_time_type modemsTime = Age(folder / "Modems.ini");
    const fs::file_time_type channelsTime = Age(folder / "OrvekS.ini");
    ModemList list;
    FolderSnapshot none;
    SaveModems(list, folder, none);
    EXPECT_EQ(ReadBytes(folder / "Modems.ini"), ReadBytes(FixturePath("bound") / "Modems.ini").value());
    EXPECT_EQ(ReadBytes(folder / "OrvekS.ini"), ReadBytes(FixturePath("bound") / "OrvekS.ini").value());
    EXPECT_EQ(fs::last_write_time(folder / "Modems.ini"), modemsTime);
    EXPECT_EQ(fs::last_write_time(folder / "OrvekS.ini"), channelsTime);
    EXPECT_EQ(list.SelectedIndex(), -1);

    TestFolder empty;
    // The same must hold where there are no files yet; a save with nothing to write does not
    // create empty ones.
    SaveModems(list, empty.Path(), none);
    EXPECT_TRUE(fs::is_empty(empty.Path()));
}

TEST(SaveModems, RefusedWriteRaisesTheLayersErrorAndSelectsNothing) {
    TestFolder root;
    // The folder is never made, so the write itself has to fail. The save must not create the
    // folder on its own, which the last check confirms.
    const fs::path folder = root.Path() / "absent";
    ModemList list;
    list.Append(NewEntry());
    list.Append(Changed(NewEntry(), "Modem 2", {{fPort, "2"}}));
    list.Select(1);
    try {
        FolderSnapshot none;
        SaveModems(list, folder, none);
        // Reached only when nothing was thrown. An exception of another type is not caught here
        // and fails the test as well.
        ADD_FAILURE() << "save into a missing folder succeeded";
    } catch (const IniError& e) {
        // The message names the modem file, so the failure is reported for that file and not for
        // the channel file.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + ModemFilePath(folder).string());
    }
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_FALSE(fs::exists(folder));
}

// `entry` and `otherEntry` are positions in the list of three that the test builds, where the bad
// entry is always at 1. -1 means that no second entry is involved.
struct FailureCase {
    const char* name;
    ModemEntry bad;
    int entry;  // the refused entry's position
    int field;
    RefusalReason reason;
    // The text the refusal is about, where there is one: for "AT日本" it is only the first character
    // with no form in the code page.
    std::string subject = {};
    int otherEntry = -1;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailureTest : public testing::TestWithParam<FailureCase> {};

// Text that the files cannot hold is found before anything is written, so neither
// the entries before it nor those after it reach the disk.
TEST_P(SaveFailureTest, RefusedEntryStopsTheSaveBeforeAnythingIsWritten) {
    const FailureCase& c = GetParam();
    TestFolder folder;
    ModemList list;
    // The list is "Modem 1" on port 1, the bad entry, and "After" on port 3. When two names clash,
    // the later entry is refused and the earlier one given as the other: a bad entry called "Modem
    // 1" is refused at 1 against 0, but one called "After" makes position 2 the refused one,
    // against 1.
    list.Append(NewEntry());
    list.Append(c.bad);
    list.Append(Changed(NewEntry(), "After", {{fPort, "3"}}));
    // Position 2 is neither the first entry nor, in most cases, the refused one, so a save that
    // moved the selection would show.
    list.Select(2);
    try {
        FolderSnapshot none;
        SaveModems(list, folder.Path(), none);
        ADD_FAILURE() << "the save succeeded";
    } catch (const SaveRefusal& e) {
        EXPECT_EQ(e.Entry(), c.entry);
        EXPECT_EQ(e.Field(), c.field);
        EXPECT_EQ(e.Reason(), c.reason);
        EXPECT_EQ(e.Subject(), c.subject);
        EXPECT_EQ(e.OtherEntry(), c.otherEntry);
    }
    // The entry in front of the bad one is valid, so a save that checked and wrote entry by entry
    // would have left a file here.
    EXPECT_TRUE(fs::is_empty(folder.Path()));
    EXPECT_EQ(list.SelectedIndex(), 2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SaveFailureTest,
    testing::Values(FailureCase{"LineBreakInName", Changed(NewEntry(), "Bad\nName", {{fPort, "2"}}), 1, kNameField,
                                RefusalReason::LineBreak},
                    FailureCase{"NoCodePageFormInCommand", Changed(NewEntry(), "Bad", {{fPort, "2"}, {fCmdInit, "AT日本"}}),
                                1, fCmdInit, RefusalReason::NoCodePageForm, "日"},
                    FailureCase{"LineBreakInChannelValue", Changed(NewEntry(), "Bad", {{fPort, "2"}, {fLine, "Dial\rup"}}),
                                1, fLine, RefusalReason::LineBreak},
                    FailureCase{"SameNameAsAnEntryBefore", Changed(NewEntry(), "Modem 1", {{fPort, "2"}}), 1, kNameField,
                                RefusalReason::SameNameTwice, "", 0},
                    FailureCase{"SameNameInOtherCase", Changed(NewEntry(), "MODEM 1", {{fPort, "2"}}), 1, kNameField,
                                RefusalReason::NameInOtherCase, "", 0},
                    FailureCase{"SameNameAsTheEntryAfter", Changed(NewEntry(), "After", {{fPort, "2"}}), 2, kNameField,
                                RefusalReason::SameNameTwice, "", 1},
                    FailureCase{"NulInPort", Changed(NewEntry(), "Bad", {{fPort, std::string("2\0", 2)}}), 1, fPort,
                                RefusalReason::LineBreak}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
