/*
 * Pins down, byte for byte, what a flush makes of an INI file. The tests queue edits through
 * WriteString and compare the file after UpdateFile with its complete expected content, so an
 * unwanted change anywhere in it fails. Between the two calls the edits live only in the IniFile
 * object, where reads already see them and DiscardWrites can drop them; reading through a second
 * object checks the disk alone. Strings given to the object are UTF-8, while the bytes on disk are
 * Windows-1251.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "Fixture.h"
#include "FolderNames.h"
#include "TempDir.h"
#include "ini/IniFile.h"

namespace {

using namespace std::string_literals;

struct Write {
    std::string section;
    std::string key;
    std::string value;
};

struct WriteCase {
    const char* name;
    // An empty string is not the same as no value: it stands for a file of zero bytes, which
    // EmptyFileFilled starts from, while MissingFileCreated starts with no file.
    std::optional<std::string> before;  // empty: no file
    std::vector<Write> writes;
    std::string after;
};

class IniWrite : public testing::TestWithParam<WriteCase> {};

// A changed line is rewritten as key=value without blanks around the key, in the file's spelling
// of the key and with the line's own ending: writing 2 to PORT turns "port = 1" into "port=2". An
// added line takes the first ending found in the file, or CRLF if there is none: in
// NewLinesEndLikeTheFirstEnding the header ends in LF, so the new B=2 does too, although the line
// before it ends in CRLF.
TEST_P(IniWrite, ChangesExactlyTheseBytes) {
    const WriteCase& c = GetParam();
    TempDir dir;
    if (c.before) WriteBytes(dir / "f.ini", *c.before);
    IniFile ini(dir / "f.ini");
    for (const Write& w : c.writes) ini.WriteString(w.section, w.key, w.value);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), c.after);
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"f.ini"});
}

TEST_P(IniWrite, ReadsBackWhatWasWrittenBeforeAndAfterTheFlush) {
    const WriteCase& c = GetParam();
    TempDir dir;
    if (c.before) WriteBytes(dir / "f.ini", *c.before);
    IniFile ini(dir / "f.ini");
    for (const Write& w : c.writes) {
        ini.WriteString(w.section, w.key, w.value);
        // No case writes <default>, so getting it back means that the pending edit was not found.
        EXPECT_EQ(ini.ReadString(w.section, w.key, "<default>"), w.value);
    }
    // Only the last write is checked after the flush, since a later write may replace an earlier
    // one: LastOfTwoWritesWins gives A first 1 and then 0. A case needs at least one write, as
    // back() on an empty vector is undefined.
    const Write& last = c.writes.back();
    ini.UpdateFile();
    EXPECT_EQ(IniFile(dir / "f.ini").ReadString(last.section, last.key, "<default>"), last.value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, IniWrite, testing::Values(
    WriteCase{"OnlyTheKeysLineChanges", "; head\r\n[S]\r\nA=1\r\nB = 2 \r\n;c\r\n\r\n[T]\r\nB=7\r\n",
              {{"S", "B", "3"}}, "; head\r\n[S]\r\nA=1\r\nB=3\r\n;c\r\n\r\n[T]\r\nB=7\r\n"},
    WriteCase{"KeyKeepsTheFilesSpelling", "[S]\r\n  port \t= 1\r\n", {{"s", "PORT", "2"}},
              "[S]\r\nport=2\r\n"},
    WriteCase{"LineKeepsItsOwnEnding", "[S]\r\nA=1\nB=2\r\n", {{"S", "A", "5"}},
              "[S]\r\nA=5\nB=2\r\n"},
    WriteCase{"LastLineKeepsHavingNoEnding", "[S]\r\nA=1", {{"S", "A", "2"}}, "[S]\r\nA=2"},
    WriteCase{"SameValueChangesNothing", "[S]\r\nA = \"1\" \r\nB=\r\n", {{"S", "A", "1"}, {"S", "B", ""}},
              "[S]\r\nA = \"1\" \r\nB=\r\n"},
    WriteCase{"KeyWithoutEqualsGetsAValue", "[S]\r\n Flag \r\nFlag=old\r\n", {{"S", "Flag", "new"}},
              "[S]\r\nFlag=new\r\nFlag=old\r\n"},
    WriteCase{"KeyWithoutEqualsGetsAnEmptyValue", "[S]\r\nFlag\r\n", {{"S", "Flag", ""}},
              "[S]\r\nFlag=\r\n"},
    WriteCase{"NewKeyAfterLastNonBlankLine", "[S]\r\nA=1\r\n\r\n \r\n[T]\r\nB=2\r\n", {{"S", "C", "3"}},
              "[S]\r\nA=1\r\nC=3\r\n\r\n \r\n[T]\r\nB=2\r\n"},
    WriteCase{"NewKeyInEmptySection", "[S]\r\n\r\n[T]\r\n", {{"S", "C", "3"}},
              "[S]\r\nC=3\r\n\r\n[T]\r\n"},
    WriteCase{"NewKeysInOrder", "[S]\r\nA=1\r\n[T]\r\nB=2\r\n",
              {{"S", "C", "3"}, {"T", "B", "5"}, {"T", "D", "6"}, {"S", "E", "4"}},
              "[S]\r\nA=1\r\nC=3\r\nE=4\r\n[T]\r\nB=5\r\nD=6\r\n"},
    WriteCase{"NewKeyAfterLastLineWithoutEnding", "[S]\r\nA=1", {{"S", "B", "2"}},
              "[S]\r\nA=1\r\nB=2\r\n"},
    WriteCase{"NewKeysUnderHeaderThatEndsTheFile", "[R]\n[S]", {{"S", "B", "2"}, {"S", "C", "3"}},
              "[R]\n[S]\nB=2\nC=3\n"},
    WriteCase{"KeysAfterLoneCrHeader", "[A]\rK=1\r[B]\rK=2", {{"B", "K", "5"}, {"A", "L", "6"}},
              "[A]\rK=1\rL=6\r[B]\rK=5"},
    WriteCase{"NewLinesEndInLfInAnLfFile", "[S]\nA=1\n", {{"S", "B", "2"}, {"T", "C", "3"}},
              "[S]\nA=1\nB=2\n[T]\nC=3\n"},
    WriteCase{"NewLinesEndInCrInACrFile", "[S]\rA=1\r", {{"S", "B", "2"}}, "[S]\rA=1\rB=2\r"},
    WriteCase{"NewLinesEndLikeTheFirstEnding", "[S]\nA=1\r\n", {{"S", "B", "2"}},
              "[S]\nA=1\r\nB=2\n"},
    WriteCase{"NewSectionAtTheEnd", "[S]\r\nA=1\r\n\r\n", {{"T", "B", "2"}, {"T", "C", "3"}},
              "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\nC=3\r\n"},
    WriteCase{"NewSectionAfterALineBreak", "[S]\r\nA=1", {{"T", "B", "2"}},
              "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
    WriteCase{"FileWithoutLineBreaksGetsCrLf", "A=1", {{"T", "B", "2"}}, "A=1\r\n[T]\r\nB=2\r\n"},
    WriteCase{"MissingFileCreated", std::nullopt, {{"Modem 1", "Port", "1"}, {"Modem 1", "Baud", "115200"}},
              "[Modem 1]\r\nPort=1\r\nBaud=115200\r\n"},
    WriteCase{"EmptyFileFilled", "", {{"T", "B", "2"}}, "[T]\r\nB=2\r\n"},
    WriteCase{"FirstMatchingSectionWritten", "[S]\r\nA=1\r\n[s]\r\nA=2\r\n",
              {{"S", "A", "9"}, {"s", "B", "3"}}, "[S]\r\nA=9\r\nB=3\r\n[s]\r\nA=2\r\n"},
    WriteCase{"FirstMatchingKeyWritten", "[S]\r\nA=1\r\na=2\r\n", {{"S", "a", "9"}},
              "[S]\r\nA=9\r\na=2\r\n"},
    WriteCase{"CyrillicNamesMatchWithoutCase", "[\xCC\xCE\xC4\xC5\xCC 1]\r\n\xCF\xEE\xF0\xF2=1\r\n",
              {{"модем 1", "ПОРТ", "2"}}, "[\xCC\xCE\xC4\xC5\xCC 1]\r\n\xCF\xEE\xF0\xF2=2\r\n"},
    WriteCase{"SemicolonKeyIsAnotherKey", "[S]\r\n;Port=3\r\n", {{"S", "Port", "4"}},
              "[S]\r\n;Port=3\r\nPort=4\r\n"},
    WriteCase{"KeysBeforeAnySectionUntouched", "Port=3\r\n[S]\r\n", {{"S", "Port", "4"}},
              "Port=3\r\n[S]\r\nPort=4\r\n"},
    WriteCase{"TextEncoded", std::nullopt, {{"Модем", "Имя", "Привет №1 \xC2\x98"}},
              "[\xCC\xEE\xE4\xE5\xEC]\r\n\xC8\xEC\xFF=\xCF\xF0\xE8\xE2\xE5\xF2 \xB9" "1 \x98\r\n"},
    WriteCase{"GivenNamesTrimmed", "[S]\r\nA=0\r\n", {{" S ", "\tA ", "1"}, {" T", "B ", "2"}},
              "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
    WriteCase{"LastOfTwoWritesWins", "[S]\r\nA=0\r\n", {{"S", "A", "1"}, {"S", "A", "0"}},
              "[S]\r\nA=0\r\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(IniFileWrite, ServerFixtureChangesOnlyTheEditedLines) {
    TempDir dir;
    WriteBytes(dir / "OrvekS.ini", Fixture("server-crlf.ini"));
    IniFile ini(dir / "OrvekS.ini");
    // Writes that give a key the value it reads already leave its line alone.
    ini.WriteString("Main", "Name", "Сервер связи");
    ini.WriteString("Main", "Title", "  Главный  ");
    ini.WriteString("CHANNELS\\COM1", "Modem", "Модем 1");
    ini.WriteString("Channels\\Com1", "Mode", "Server");
    ini.WriteString("Channels\\Com1", "RingCount", "$0A");
    ini.WriteString("каналы\\резерв", "ёмкость", "12");
    ini.WriteString("Channels\\Com1", "Line", "Leased");
    ini.WriteString("Каналы\\Резерв", "CheckLineTime", "5");
    ini.WriteString("Channels\\Com2", "Modem", "Новый");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "OrvekS.ini"), Fixture("server-crlf.after.ini"));
}

TEST(IniFileWrite, MixedEndingsFixture) {
    TempDir dir;
    WriteBytes(dir / "f.ini", Fixture("mixed-endings.ini"));
    IniFile ini(dir / "f.ini");
    // Writing back the value just read changes nothing, so this line has to keep its bytes,
    // including its own ending.
    ini.WriteString("A", "Two", ini.ReadString("A", "Two", ""));
    ini.WriteString("A", "Five", "5");
    ini.WriteString("B", "Three", "33");
    ini.WriteString("B", "Six", "6");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), Fixture("mixed-endings.after.ini"));
}

// Gives 253 bytes: 1 to 255 without CR and LF, which would end the line. NUL is left out because
// WriteString refuses it in a value. The counter is an int because an unsigned char would wrap
// from 255 to 0 and never end the loop.
std::string EveryByteButLineBreaksAndNul() {
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
    }
    return bytes;
}

TEST(IniFileWrite, EveryByteValueReadAndWrittenBackUnchanged) {
    // The value starts with a byte that is no blank, so that trimming leaves it whole.
    const std::string value = EveryByteButLineBreaksAndNul() + "|";
    const std::string before = "[S]\r\nV=" + value + "\r\n";
    TempDir dir;
    WriteBytes(dir / "f.ini", before);
    IniFile ini(dir / "f.ini");
    // Each byte needs a UTF-8 form of its own for the way back to work, even hex 98, to which
    // Windows-1251 assigns no character; the TextEncoded case shows it as U+0098.
    const std::string read = ini.ReadString("S", "V", "");
    ini.WriteString("S", "V", read);
    // Writing V back leaves its line untouched because the value is the same, so it proves little
    // about encoding. The copy under a new section has to be encoded from scratch.
    ini.WriteString("T", "Copy", read);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), before + "[T]\r\nCopy=" + value + "\r\n");
}

TEST(IniFileWrite, BytesWeNeverWriteAreKept) {
    // The s suffix keeps the string whole; as a plain literal it would end at the NUL after Nul=a.
    // WriteString would refuse such a NUL, but lines already in the file are carried over as they
    // are.
    const std::string odd = "[S]\r\nNul=a\0b\r\nRaw=\x98\xFF\x01\r\n"s;
    TempDir dir;
    WriteBytes(dir / "f.ini", odd);
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "New", "1");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), odd + "New=1\r\n");
}

TEST(IniFileWrite, LongValueWrittenAndReadWhole) {
    const std::string value = std::string(4000, 'x') + "END";
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nCmdInit=AT\r\n");
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "CmdInit", value);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nCmdInit=" + value + "\r\n");
    EXPECT_EQ(IniFile(dir / "f.ini").ReadString("S", "CmdInit", ""), value);
}

TEST(IniFileWrite, NothingReachesTheDiskBeforeTheFlush) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nA=1\r\n");
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "A", "2");
    ini.WriteString("T", "B", "3");
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nA=1\r\n");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"S", "T"}));
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nA=2\r\n[T]\r\nB=3\r\n");
}

TEST(IniFileWrite, SecondFlushWritesOnlyLaterWrites) {
    TempDir dir;
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "A", "1");
    ini.UpdateFile();
    // After its flush the object goes on from the file it wrote: B joins the section S that the
    // first flush created, and A=1 must appear only once.
    ini.WriteString("S", "B", "2");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nA=1\r\nB=2\r\n");
}

}  // namespace

// Sections added one by one, many more than the file had, each under a name that
// differs from an earlier one only in case now and then: every read, however it
// spells the name, finds the first section of the name, before and after the flush.
TEST(IniFileWrite, ManyNewSectionsAreEachFoundByAnySpelling) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[Old]\r\nA=old\r\n");
    IniFile ini(dir / "f.ini");
    std::string expected = "[Old]\r\nA=old\r\n";
    for (int n = 0; n < 70; ++n) {
        const std::string name = "Sec\xd0\xaf" + std::to_string(n);  // "СекЯ" + n, a Cyrillic capital
        ini.WriteString(name, "A", std::to_string(n));
        // The same name in small letters is the same section: its key is rewritten.
        ini.WriteString("sec\xd1\x8f" + std::to_string(n), "A", "v" + std::to_string(n));
        // Hex DF is the Windows-1251 form of the capital letter that the name holds in UTF-8 as D0
        // AF. The header keeps the spelling of the first write and only the value follows the
        // second, so n = 3 gives the header Sec, DF, 3 and the line A=v3.
        expected += "[Sec\xdf" + std::to_string(n) + "]\r\nA=v" + std::to_string(n) + "\r\n";
        // All sections added so far are read again after each addition, 2485 reads over the 70
        // rounds, so a lookup that loses a name as the sections grow in number fails in the round
        // where it happens; n is printed to show which.
        for (int m = 0; m <= n; ++m) {
            ASSERT_EQ(ini.ReadString("SEC\xd0\xaf" + std::to_string(m), "a", "-"), "v" + std::to_string(m)) << n;
        }
        EXPECT_EQ(ini.ReadString("Old", "A", "-"), "old");
    }
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), expected);
    const IniFile again(dir / "f.ini");
    for (int m = 0; m < 70; ++m)
        EXPECT_EQ(again.ReadString("sec\xd1\x8f" + std::to_string(m), "A", "-"), "v" + std::to_string(m));
}

namespace {

// Writes tried out and discarded leave nothing behind: reads give the file's values
// again, sections the writes added are gone, a flush writes nothing, and a later
// write goes onto the file as it is.
TEST(IniDiscardWrites, ForgetsEveryWriteSinceTheLastFlush) {
    TempDir dir;
    const std::string before = "[S]\r\nA=1\r\n";
    WriteBytes(dir / "f.ini", before);
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "A", "2");
    ini.WriteString("New", "K", "v");
    ASSERT_EQ(ini.ReadString("S", "A", "-"), "2");

    ini.DiscardWrites();

    EXPECT_EQ(ini.ReadString("S", "A", "-"), "1");
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"S"});
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), before);
    // The new line lands after A=1, not A=2, and no section New comes back, so the dropped edits
    // do not return with the next flush.
    ini.WriteString("S", "B", "3");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nA=1\r\nB=3\r\n");
}

}  // namespace
