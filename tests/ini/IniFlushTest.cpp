#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FileBytes.h"
#include "FlushMessage.h"
#include "FolderNames.h"
#include "TempDir.h"
#include "ini/IniFile.h"
#include "ini/SectionsGone.h"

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

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, IniConcurrentEdit, testing::Values(
    ConcurrentCase{"BeforeOurWrites", true}, ConcurrentCase{"BetweenWriteAndFlush", false}),
    [](const testing::TestParamInfo<ConcurrentCase>& info) { return std::string(info.param.name); });
// clang-format on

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
// replaces nothing, whether the object that saw them is the one flushing or one it
// gave what it saw (a load and a save use objects of their own). While the cut file
// keeps changing, the writer is still at work; when it stays as it is, missing
// sections were removed, and the refusal names them; a last line cut short is a
// writer's, however long it stays.
struct CutCase {
    const char* label;
    bool sameObject;
    bool stillWriting;  // another thread keeps rewriting the cut file, new text each round
    const char* cut;
    std::string message;  // after the file's name
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.label; }

class IniCutShort : public testing::TestWithParam<CutCase> {};

// Rewrites the file with the first section alone, other text each round, until told
// to stop.
class CutWriter {
public:
    explicit CutWriter(const fs::path& file)
        : thread_([this, file] {
              for (int round = 0; !stop_; ++round) {
                  WriteBytes(file, "[S]\r\nA=1\r\nRound=" + std::to_string(round) + "\r\n");
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~CutWriter() {
        stop_ = true;
        thread_.join();
    }
    CutWriter(const CutWriter&) = delete;
    CutWriter& operator=(const CutWriter&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_P(IniCutShort, IsNotReplacedUntilTheOtherProgramHasWrittenTheRest) {
    const CutCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "OrvekS.ini";
    const std::string whole = "[S]\r\nA=1\r\n[Users]\r\nU=1\r\n[Log]\r\nL=1\r\n";
    WriteBytes(file, whole);
    IniFile loader(file);
    ASSERT_EQ(loader.ReadSections().size(), 3u);
    const std::string cut = c.cut;
    WriteBytes(file, cut);
    IniFile other(file, loader.Seen());
    IniFile& saver = c.sameObject ? loader : other;
    saver.WriteString("S", "A", "2");

    std::string message;
    {
        std::optional<CutWriter> writer;
        if (c.stillWriting) writer.emplace(file);
        message = FlushMessage(saver);
    }
    EXPECT_EQ(message, RefusedMessage(file) + ": " + c.message);
    EXPECT_EQ(ReadBytes(file).value().find("A=2"), std::string::npos);
    if (!c.stillWriting) {
        EXPECT_EQ(ReadBytes(file), cut);
    }

    WriteBytes(file, whole);
    EXPECT_EQ(FlushMessage(saver), "");
    EXPECT_EQ(ReadBytes(file), "[S]\r\nA=2\r\n[Users]\r\nU=1\r\n[Log]\r\nL=1\r\n");
}

const std::string kRemoved = "another program has removed the sections \"Users\", \"Log\" from it since it was read";
const std::string kBeingChanged = "the file is being changed by another program";
const char* const kFirstSectionAlone = "[S]\r\nA=1\r\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, IniCutShort,
    testing::Values(CutCase{"SameObject", true, false, kFirstSectionAlone, kRemoved},
                    CutCase{"AnotherObject", false, false, kFirstSectionAlone, kRemoved},
                    CutCase{"SameObjectWhileWritten", true, true, kFirstSectionAlone, kBeingChanged},
                    CutCase{"AnotherObjectWhileWritten", false, true, kFirstSectionAlone, kBeingChanged},
                    // Every section is there; the last line is not whole yet.
                    CutCase{"InsideTheLastLine", true, false, "[S]\r\nA=1\r\n[Users]\r\nU=1\r\n[Log]\r\nL",
                            kBeingChanged},
                    CutCase{"InsideTheLastLineSeenByAnotherObject", false, false,
                            "[S]\r\nA=1\r\n[Users]\r\nU=1\r\n[Log]\r\nL=", kBeingChanged}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.label); });
// clang-format on

// What a flush was refused for, when another program removed sections: a
// SectionsGone with the file and the names as the file spelled them.
TEST(IniFileFlush, RemovedSectionsAreNamedAsTheFileSpelledThem) {
    TempDir dir;
    const fs::path file = dir / "f.ini";
    WriteBytes(file, "[S]\r\nA=1\r\n[\xCC\xEE\xE4\xE5\xEC]\r\n[T]\r\n");  // [Модем] in Windows-1251
    IniFile ini(file);
    ASSERT_EQ(ini.ReadSections().size(), 3u);
    WriteBytes(file, "[S]\r\nA=1\r\n[t]\r\n");
    ini.WriteString("S", "A", "2");
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "the flush went ahead";
    } catch (const SectionsGone& gone) {
        EXPECT_EQ(gone.File(), file);
        EXPECT_EQ(gone.Sections(), std::vector<std::string>{"Модем"});  // [t] is [T] to reads
    }
    EXPECT_EQ(ReadBytes(file), "[S]\r\nA=1\r\n[t]\r\n");
}

// A file taken as it is now (no sections given as seen) is taken without the line
// break it ended in before.
TEST(IniFileFlush, AFreshObjectTakesTheFileWithoutTheLineBreakItEndedIn) {
    TempDir dir;
    const fs::path file = dir / "OrvekS.ini";
    WriteBytes(file, "[S]\r\nA=1\r\n");
    ASSERT_EQ(IniFile(file).ReadSections().size(), 1u);
    WriteBytes(file, "[S]\r\nA=1");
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
