#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileBytes.h"
#include "TempDir.h"
#include "ini/IniDocument.h"
#include "ini/IniFile.h"

// After a flush the document takes its edits into the bytes it holds, moving the
// sections between them by what the edits before them added or took away: by more
// than a section's length and less than two here, so that a section moved too
// early would be written over the one after it. A second round of edits shows that
// what it holds after the first is the file it wrote.
namespace {

struct Write {
    std::string section, key, value;
};

struct SettleCase {
    const char* name;
    std::string before;
    std::vector<Write> first;
    std::string afterFirst;
    std::vector<Write> second;
    std::string afterSecond;
};

// Longer by more than a section of Sections() (10 bytes), and by less than two.
const std::string kLong(16, 'x');

std::string Sections(const std::vector<std::string>& values) {
    const char* names[] = {"A", "X", "B", "Y", "C", "Z"};
    std::string text;
    for (std::size_t n = 0; n < values.size(); ++n) text += "[" + std::string(names[n]) + "]\r\nK=" + values[n] + "\r\n";
    return text;
}

// clang-format off
const SettleCase kCases[] = {
    {"LengthenedFirstPushesTheRestBack",
     Sections({"1", "x", "2", "y", "3", "z"}),
     {{"A", "K", kLong}, {"B", "K", "22"}, {"C", "K", "33"}},
     Sections({kLong, "x", "22", "y", "33", "z"}),
     {{"A", "K", "a"}, {"Y", "K", "yy"}, {"Z", "K", "zz"}},
     Sections({"a", "x", "22", "yy", "33", "zz"})},
    {"ShortenedFirstPullsTheRestForward",
     Sections({kLong, "x", "2", "y", "3", "z"}),
     {{"A", "K", "1"}, {"B", "K", "222"}, {"C", "K", "3333"}},
     Sections({"1", "x", "222", "y", "3333", "z"}),
     {{"B", "K", kLong}, {"Z", "K", ""}},
     Sections({"1", "x", kLong, "y", "3333", ""})},
    {"LongerShorterLongerWithNewKeysAndSections",
     Sections({"1", "x", kLong, "y", "3", "z"}),
     {{"A", "K", kLong}, {"B", "K", "2"}, {"C", "N", "5"}, {"W", "K", "4"}},
     Sections({kLong, "x", "2", "y", "3"}) + "N=5\r\n[Z]\r\nK=z\r\n[W]\r\nK=4\r\n",
     {{"X", "K", kLong}, {"W", "K", "44"}, {"V", "K", "6"}},
     Sections({kLong, kLong, "2", "y", "3"}) + "N=5\r\n[Z]\r\nK=z\r\n[W]\r\nK=44\r\n[V]\r\nK=6\r\n"},
    {"NoFinalLineBreakThenANewSection",
     "[A]\r\nK=1",
     {{"A", "K", "11"}, {"B", "K", "2"}},
     "[A]\r\nK=11\r\n[B]\r\nK=2\r\n",
     {{"A", "K", "1"}, {"B", "K", kLong}},
     "[A]\r\nK=1\r\n[B]\r\nK=" + kLong + "\r\n"},
};
// clang-format on

class IniSettle : public testing::TestWithParam<SettleCase> {};

// What the document writes next: the settled bytes with its new edits.
std::string EditedBy(IniDocument& document, const std::vector<Write>& writes) {
    for (const Write& w : writes) document.Set(w.section, w.key, w.value);
    return Joined(document.Contents());
}

void ExpectReadsAsFreshlyRead(const IniDocument& document) {
    const IniDocument fresh(document.Unedited());
    ASSERT_EQ(document.SectionCount(), fresh.SectionCount());
    for (std::size_t n = 0; n < fresh.SectionCount(); ++n) {
        const std::string_view name = fresh.SectionName(n);
        EXPECT_EQ(document.SectionName(n), name);
        for (const char* key : {"K", "N"}) EXPECT_EQ(document.Find(name, key), fresh.Find(name, key)) << name << key;
    }
}

TEST_P(IniSettle, TheSettledBytesAreTheWrittenFile) {
    const SettleCase& c = GetParam();
    IniDocument document(c.before);
    ASSERT_EQ(EditedBy(document, c.first), c.afterFirst);
    document.Settle();
    ASSERT_EQ(document.Unedited(), c.afterFirst);
    ASSERT_FALSE(document.Edited());
    ExpectReadsAsFreshlyRead(document);
    ASSERT_EQ(EditedBy(document, c.second), c.afterSecond);
    document.Settle();
    EXPECT_EQ(document.Unedited(), c.afterSecond);
    ExpectReadsAsFreshlyRead(document);
}

// Through the file: a second flush of the same object writes the second edits on
// the first ones.
TEST_P(IniSettle, EachFlushWritesWhatTheEditsMakeOfTheLastOne) {
    const SettleCase& c = GetParam();
    TempDir dir;
    const auto file = dir / "f.ini";
    WriteBytes(file, c.before);
    IniFile ini(file);
    for (const Write& w : c.first) ini.WriteString(w.section, w.key, w.value);
    ini.UpdateFile();
    ASSERT_EQ(ReadBytes(file), c.afterFirst);
    for (const Write& w : c.second) ini.WriteString(w.section, w.key, w.value);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(file), c.afterSecond);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniSettle, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SettleCase>& info) { return info.param.name; });

}  // namespace
