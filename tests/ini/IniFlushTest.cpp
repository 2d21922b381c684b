#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "FileBytes.h"
#include "FolderNames.h"
#include "FlushMessage.h"
#include "TempDir.h"
#include "config/IniFile.h"

namespace fs = std::filesystem;

namespace {

std::string RefusedMessage(const fs::path& file) { return "Unable to write to " + file.string(); }

TEST(IniFileFlush, MissingFolderRefusedWithTheExactMessage) {
    TempDir dir;
    const fs::path file = dir / "missing" / "Modems.ini";
    IniFile ini(file);
    ini.WriteString("Modem 1", "Port", "1");
    EXPECT_EQ(FlushMessage(ini), RefusedMessage(file));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(IniFileFlush, FolderThatIsAFileRefused) {
    TempDir dir;
    WriteBytes(dir / "plain", "x");
    const fs::path file = dir / "plain" / "Modems.ini";
    IniFile ini(file);
    ini.WriteString("S", "K", "1");
    EXPECT_EQ(FlushMessage(ini), RefusedMessage(file));
    EXPECT_EQ(ReadBytes(dir / "plain"), "x");
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"plain"});
}

TEST(IniFileFlush, FolderInThePlaceOfTheFileRefused) {
    TempDir dir;
    fs::create_directory(dir / "f.ini");
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "K", "1");
    EXPECT_EQ(FlushMessage(ini), RefusedMessage(dir / "f.ini"));
    EXPECT_TRUE(fs::is_directory(dir / "f.ini"));
    EXPECT_TRUE(fs::is_empty(dir / "f.ini"));
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"f.ini"});
}

TEST(IniFileFlush, RefusedWritesStayPendingForALaterFlush) {
    TempDir dir;
    const fs::path file = dir / "later" / "f.ini";
    IniFile ini(file);
    ini.WriteString("S", "K", "1");
    EXPECT_EQ(FlushMessage(ini), RefusedMessage(file));
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    fs::create_directory(dir / "later");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(file), "[S]\r\nK=1\r\n");
}

// Dates the file far back and returns the time as the system keeps it, which may be
// coarser than the clock (whole seconds through the Windows C runtime).
fs::file_time_type SetLongAgo(const fs::path& file) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    return fs::last_write_time(file);
}

TEST(IniFileFlush, NothingToWriteTouchesNothing) {
    TempDir dir;
    IniFile absent(dir / "absent.ini");
    absent.UpdateFile();
    EXPECT_FALSE(fs::exists(dir / "absent.ini"));

    WriteBytes(dir / "f.ini", "[S]\r\nK = 1\r\n");
    const auto old = SetLongAgo(dir / "f.ini");
    IniFile ini(dir / "f.ini");
    ini.UpdateFile();
    ini.WriteString("S", "K", "1");
    ini.WriteString("s", "k", "1");
    ini.UpdateFile();
    EXPECT_EQ(fs::last_write_time(dir / "f.ini"), old);
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nK = 1\r\n");
}

TEST(IniFileFlush, WritesThatUndoEachOtherTouchNothing) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nK=1\r\n");
    const auto old = SetLongAgo(dir / "f.ini");
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "K", "2");
    ini.WriteString("S", "K", "1");
    ini.UpdateFile();
    EXPECT_EQ(fs::last_write_time(dir / "f.ini"), old);
}

struct ConcurrentCase {
    const char* name;
    bool editBeforeOurWrites;
};

class IniConcurrentEdit : public testing::TestWithParam<ConcurrentCase> {};

TEST_P(IniConcurrentEdit, AnotherProgramsEditIsKept) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nA=1\r\nB=2\r\n");
    IniFile ini(dir / "f.ini");
    ASSERT_EQ(ini.ReadString("S", "B", ""), "2");
    const auto otherProgram = [&] { WriteBytes(dir / "f.ini", "[S]\r\nA=1\r\nB=20\r\n[X]\r\nY=1\r\n"); };
    if (GetParam().editBeforeOurWrites) otherProgram();
    ini.WriteString("S", "A", "5");
    ini.WriteString("S", "C", "3");
    if (!GetParam().editBeforeOurWrites) otherProgram();
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nA=5\r\nB=20\r\nC=3\r\n[X]\r\nY=1\r\n");
    EXPECT_EQ(ini.ReadString("X", "Y", ""), "1");
}

INSTANTIATE_TEST_SUITE_P(Table, IniConcurrentEdit, testing::Values(
    ConcurrentCase{"BeforeOurWrites", true}, ConcurrentCase{"BetweenWriteAndFlush", false}),
    [](const testing::TestParamInfo<ConcurrentCase>& info) { return std::string(info.param.name); });

TEST(IniFileFlush, FileRemovedBeforeTheFlushIsCreatedAfresh) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nA=1\r\n");
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "B", "2");
    fs::remove(dir / "f.ini");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nB=2\r\n");
}

// Another program that rewrites the file cuts it first: a flush that finds sections
// it saw before missing, or the last line without the line break the file ended in,
// replaces nothing, whether the object that saw them is the one flushing (a load
// and a save use objects of their own).
struct CutCase {
    const char* name;
    bool sameObject;
    const char* cut;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class IniCutShort : public testing::TestWithParam<CutCase> {};

TEST_P(IniCutShort, IsNotReplacedUntilTheOtherProgramHasWrittenTheRest) {
    const bool sameObject = GetParam().sameObject;
    TempDir dir;
    const fs::path file = dir / "OrvekS.ini";
    const std::string whole = "[S]\r\nA=1\r\n[Users]\r\nU=1\r\n[Log]\r\nL=1\r\n";
    WriteBytes(file, whole);
    IniFile loader(file);
    ASSERT_EQ(loader.ReadSections().size(), 3u);
    const std::string cut = GetParam().cut;
    WriteBytes(file, cut);
    IniFile other(file);
    IniFile& saver = sameObject ? loader : other;
    saver.WriteString("S", "A", "2");

    EXPECT_EQ(FlushMessage(saver), RefusedMessage(file) + ": the file is being changed by another program");
    EXPECT_EQ(ReadBytes(file), cut);

    WriteBytes(file, whole);
    EXPECT_EQ(FlushMessage(saver), "");
    EXPECT_EQ(ReadBytes(file), "[S]\r\nA=2\r\n[Users]\r\nU=1\r\n[Log]\r\nL=1\r\n");
}

INSTANTIATE_TEST_SUITE_P(Table, IniCutShort, testing::Values(
    CutCase{"SameObject", true, "[S]\r\nA=1\r\n"},
    CutCase{"AnotherObject", false, "[S]\r\nA=1\r\n"},
    // Every section is there; the last line is not whole yet.
    CutCase{"InsideTheLastLine", true, "[S]\r\nA=1\r\n[Users]\r\nU=1\r\n[Log]\r\nL"},
    CutCase{"InsideTheLastLineSeenByAnotherObject", false, "[S]\r\nA=1\r\n[Users]\r\nU=1\r\n[Log]\r\nL="}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// A file put in place anew on purpose (ForgetSeenSections) is taken as it is, its last
// line with or without a line break.
TEST(IniFileFlush, AForgottenFileIsTakenWithoutTheLineBreakItEndedIn) {
    TempDir dir;
    const fs::path file = dir / "OrvekS.ini";
    WriteBytes(file, "[S]\r\nA=1\r\n");
    ASSERT_EQ(IniFile(file).ReadSections().size(), 1u);
    WriteBytes(file, "[S]\r\nA=1");
    IniFile::ForgetSeenSections(file);
    IniFile ini(file);
    ini.WriteString("S", "B", "2");
    EXPECT_EQ(FlushMessage(ini), "");
    EXPECT_EQ(ReadBytes(file), "[S]\r\nA=1\r\nB=2\r\n");
}

TEST(IniFileFlush, MovedObjectKeepsItsFileAndWrites) {
    TempDir dir;
    IniFile first(dir / "f.ini");
    first.WriteString("S", "K", "1");
    IniFile second(std::move(first));
    EXPECT_EQ(second.FileName(), dir / "f.ini");
    second.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nK=1\r\n");
}

}  // namespace
