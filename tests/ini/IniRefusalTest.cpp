/*
 * Checks which INI writes are refused and that a refusal leaves no trace. Each table case goes
 * through WriteString, which must raise IniError at once, before any flush; reads, a flush and the
 * bytes on disk must then still show the starting state. Files that begin with a byte order mark
 * behave differently: there the write is accepted and UpdateFile raises. Each test has its own
 * TempDir, so file and folder can be compared whole.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FileBytes.h"
#include "FolderNames.h"
#include "TempDir.h"
#include "ini/IniFile.h"

namespace {

using namespace std::string_literals;

struct Refusal {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
    // Control characters and bytes that are not valid UTF-8 are expected as written-out escapes,
    // while valid text such as Café stays as it is. A key of K, a line feed and X is shown as K,
    // backslash, n, X. Names are shown untrimmed: the section of a space and a tab comes out as a
    // space followed by backslash and t.
    std::string shownSection;  // as the message spells them
    std::string shownKey;
};

class IniRefusal : public testing::TestWithParam<Refusal> {};

const std::string kBefore = "[S]\r\nK=1\r\n";

TEST_P(IniRefusal, RaisesAMessageNamingFileSectionAndKeyAndWritesNothing) {
    const Refusal& r = GetParam();
    TempDir dir;
    WriteBytes(dir / "f.ini", kBefore);
    IniFile ini(dir / "f.ini");
    try {
        ini.WriteString(r.section, r.key, r.value);
        FAIL() << "the write was accepted";
    } catch (const IniError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find((dir / "f.ini").string()), std::string::npos) << message;
        EXPECT_NE(message.find("section \"" + r.shownSection + "\""), std::string::npos) << message;
        EXPECT_NE(message.find("key \"" + r.shownKey + "\""), std::string::npos) << message;
    }
    // A refused write must not leave its section in memory either: after the LfInNewSection case
    // no T may be listed.
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"S"});
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), kBefore);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, IniRefusal, testing::Values(
    Refusal{"CrInValue", "S", "K", "AT\rATZ", "S", "K"},
    Refusal{"LfInValue", "S", "K", "1\n[Evil]", "S", "K"},
    Refusal{"CrLfInValueOfNewKey", "S", "New", "a\r\nb", "S", "New"},
    Refusal{"NulInValue", "S", "K", "a\0b"s, "S", "K"},
    Refusal{"LfInKey", "S", "K\nX", "1", "S", "K\\nX"},
    Refusal{"NulInKey", "S", "K\0"s, "1", "S", "K\\x00"},
    Refusal{"CrInSection", "S\r", "K", "1", "S\\r", "K"},
    Refusal{"LfInNewSection", "T\n[S]", "K", "1", "T\\n[S]", "K"},
    Refusal{"CjkInValue", "S", "K", "日本", "S", "K"},
    Refusal{"EmojiInKey", "S", "K😀", "1", "S", "K😀"},
    Refusal{"LatinAccentInSection", "Café", "K", "1", "Café", "K"},
    Refusal{"InvalidUtf8InValue", "S", "K", "\xC3(", "S", "K"},
    Refusal{"InvalidUtf8InSection", "S\xFF", "K", "1", "S\\xFF", "K"},
    Refusal{"EqualsInKey", "S", "K=1", "2", "S", "K=1"},
    Refusal{"KeyOpeningASection", "S", "[T]", "2", "S", "[T]"},
    // Section "" is the lines above the first header: nothing of ours goes there.
    Refusal{"EmptySectionName", "", "K", "2", "", "K"},
    Refusal{"BlankSectionName", " \t", "K", "2", " \\t", "K"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });
// clang-format on

TEST(IniFileRefusal, EarlierWritesSurviveARefusedOne) {
    TempDir dir;
    WriteBytes(dir / "f.ini", kBefore);
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "K", "2");
    // The refusal must drop only this write: K stays at the pending 2 rather than going back to
    // the file's 1.
    EXPECT_THROW(ini.WriteString("S", "K", "3\r\n"), IniError);
    ini.WriteString("S", "L", "4");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nK=2\r\nL=4\r\n");
}

class IniUtf16File : public testing::TestWithParam<std::string> {};

// The Windows functions read such a file as Unicode text (UTF-16, or UTF-8 with its
// mark); our lines in the server's code page would corrupt it, so it is never written.
TEST_P(IniUtf16File, IsNeverWritten) {
    TempDir dir;
    // Only the mark at the front varies; the text after it is the same single-byte text even for
    // the UTF-16 marks, so the mark alone has to trigger the refusal.
    const std::string before = GetParam() + "[S]\r\nK=1\r\n";
    WriteBytes(dir / "f.ini", before);
    IniFile ini(dir / "f.ini");
    ini.WriteString("S", "K", "2");
    try {
        ini.UpdateFile();
        FAIL() << "the write was accepted";
    } catch (const IniError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir / "f.ini").string());
    }
    EXPECT_EQ(ReadBytes(dir / "f.ini"), before);
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"f.ini"});
}

INSTANTIATE_TEST_SUITE_P(ByteOrderMarks, IniUtf16File, testing::Values("\xFF\xFE"s, "\xFE\xFF"s, "\xEF\xBB\xBF"s));

TEST(IniFileRefusal, RefusedWriteToMissingFileCreatesNothing) {
    TempDir dir;
    IniFile ini(dir / "f.ini");
    EXPECT_THROW(ini.WriteString("S", "K", "日本"), IniError);
    ini.UpdateFile();
    EXPECT_FALSE(std::filesystem::exists(dir / "f.ini"));
}

}  // namespace
