// ReadSectionsWithKey answers in one walk what ReadSections and a ReadString per
// listed section answer: each case states the answer and holds the walk to those
// reads as well.
#include <gtest/gtest.h>

#include <string>

#include "FileBytes.h"
#include "SectionsByReadString.h"
#include "TempDir.h"
#include "ini/Cp1251.h"
#include "ini/IniFile.h"

namespace {

using Found = SectionValues;

// One file, one key and the full answer. Expected pairs are in file order, with names in the
// file's own spelling and values trimmed and unquoted, so the key Modem finds the line mODEM=1 and
// yields section A with 1.
struct WalkCase {
    const char* name;
    std::string file;  // UTF-8, written in Windows-1251
    std::string key;
    Found expected;
};

// GoogleTest finds this overload through the namespace of WalkCase, so the two must stay together;
// a failing case is then shown by its name rather than by a dump of its bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class IniSectionsWithKey : public testing::TestWithParam<WalkCase> {};

TEST_P(IniSectionsWithKey, GivesWhatReadStringGivesForEachSection) {
    const WalkCase& c = GetParam();
    TempDir dir;
    // The call to value() relies on the file text having a Windows-1251 form. Only the key of a
    // case may go beyond that code page, as in KeyWithoutCodePageForm, where no section may match.
    WriteBytes(dir / "f.ini", cp1251::Encode(c.file).value());
    const IniFile ini(dir / "f.ini");
    EXPECT_EQ(Pairs(ini.ReadSectionsWithKey(c.key)), c.expected);
    // The walk runs on an object of its own, so the ReadString side, which goes through ini,
    // shares no state with it.
    EXPECT_EQ(Pairs(IniFile(dir / "f.ini").ReadSectionsWithKey(c.key)), ByReadString(ini, c.key));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, IniSectionsWithKey, testing::Values(
    WalkCase{"InFileOrder", "[B]\r\nK=2\r\n[A]\r\nK=1\r\n", "K", {{"B", "2"}, {"A", "1"}}},
    WalkCase{"KeyMissing", "[A]\r\nJ=1\r\n[B]\r\nK=2\r\n", "K", {{"B", "2"}}},
    WalkCase{"NoSectionHoldsIt", "[A]\r\nJ=1\r\n", "K", {}},
    WalkCase{"EmptyFile", "", "K", {}},
    WalkCase{"KeyCaseIgnored", "[A]\r\nmODEM=1\r\n", "Modem", {{"A", "1"}}},
    WalkCase{"FirstKeyOfTheSection", "[A]\r\nK=1\r\nk=2\r\n", "K", {{"A", "1"}}},
    WalkCase{"EmptyValue", "[A]\r\nK=\r\n[B]\r\nK= \t\r\n", "K", {{"A", ""}, {"B", ""}}},
    WalkCase{"QuotedValue", "[A]\r\nK = \" a b \" \r\n[B]\r\nK='x'\r\n", "K", {{"A", " a b "}, {"B", "x"}}},
    WalkCase{"KeyWithoutEqualsHasNoValue", "[A]\r\nK\r\nK=1\r\n[B]\r\nK=2\r\n", "K", {{"B", "2"}}},
    WalkCase{"DuplicateInOtherCaseNotListed", "[Com1]\r\nK=1\r\n[COM1]\r\nK=2\r\n", "K", {{"Com1", "1"}}},
    // The later section of a name is never read, so its key is not found.
    WalkCase{"KeyOnlyInLaterDuplicate", "[com1]\r\nJ=1\r\n[COM1]\r\nK=2\r\n[B]\r\nK=3\r\n", "K", {{"B", "3"}}},
    WalkCase{"KeyWithoutEqualsInFirstDuplicate", "[A]\r\nK\r\n[a]\r\nK=2\r\n", "K", {}},
    WalkCase{"CyrillicNamesFoldCase", "[Модем 1]\r\nКлюч=один\r\n[МОДЕМ 1]\r\nключ=два\r\n[Ёлка]\r\nКЛЮЧ=три\r\n",
             "ключ", {{"Модем 1", "один"}, {"Ёлка", "три"}}},
    // Section "" (above the first header, and "[]") is not listed by ReadSections.
    WalkCase{"NoSectionWithoutName", "K=0\r\n[]\r\nK=1\r\n[A]\r\nK=2\r\n", "K", {{"A", "2"}}},
    WalkCase{"BlanksAroundNamesTrimmed", " [ A ] \r\n\tK\v=\f1\x1A\r\n", " K\t", {{"A", "1"}}},
    WalkCase{"LoneCrAndLfEndings", "[A]\rK=1\n[B]\r\nK=2", "K", {{"A", "1"}, {"B", "2"}}},
    WalkCase{"LineWithoutBracketIsAKey", "[A]\r\n[B=1\r\n", "[B", {{"A", "1"}}},
    WalkCase{"KeyWithEqualsMatchesNothing", "[A]\r\nK=a=b\r\n", "K=a", {}},
    WalkCase{"KeyHoldingALineBreakSpansNoLines", "[A]\r\nK\r\nL=1\r\n[B]\nK\nL=2\n", "K\r\nL", {}},
    WalkCase{"KeyWithoutCodePageForm", "[A]\r\nK=1\r\n", "K\u4E00", {}},
    WalkCase{"EmptyKey", "[A]\r\n=1\r\n[B]\r\nK=2\r\n", "", {{"A", "1"}}}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(IniSectionsWithKeyAfterWrites, SeesTheWritesOfTheObject) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[A]\r\nK=1\r\n[B]\r\nJ=2\r\n");
    IniFile ini(dir / "f.ini");
    ini.WriteString("A", "K", "changed");
    // The small b reaches the existing section B, which has J but no K: the key is added there,
    // and the answer still spells the name as the file does.
    ini.WriteString("b", "K", "added");
    ini.WriteString("C", "K", "new section");
    const Found expected = {{"A", "changed"}, {"B", "added"}, {"C", "new section"}};
    EXPECT_EQ(Pairs(ini.ReadSectionsWithKey("K")), expected);
    ini.UpdateFile();
    // A fresh object knows only what is on disk, so this holds the flushed file to the same answer
    // the pending writes gave.
    EXPECT_EQ(Pairs(IniFile(dir / "f.ini").ReadSectionsWithKey("K")), expected);
}

// Like ReadSections, it reads a file that changed since the object last read it.
TEST(IniSectionsWithKeyAfterWrites, ReadsAChangedFileAgain) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[A]\r\nK=1\r\n");
    const IniFile ini(dir / "f.ini");
    ASSERT_EQ(Pairs(ini.ReadSectionsWithKey("K")), (Found{{"A", "1"}}));
    // The file grows from 10 bytes to 26, so the two states differ in size even if both writes get
    // the same timestamp.
    WriteBytes(dir / "f.ini", "[A]\r\nK=1\r\n[Second]\r\nK=22\r\n");
    EXPECT_EQ(Pairs(ini.ReadSectionsWithKey("K")), (Found{{"A", "1"}, {"Second", "22"}}));
}

}  // namespace
