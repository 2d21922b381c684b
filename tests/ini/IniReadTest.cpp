/*
 * Checks what IniFile reads and lists from files given as raw bytes, mostly through tables that
 * pair one small file with one expected answer. The tests write their bytes into a fresh temporary
 * folder, unless a missing file is the point, and open an IniFile on that path. Names and values
 * pass through the interface as UTF-8, while the files hold single-byte Cyrillic, so lookups also
 * exercise the conversion and case folding. The last tests keep one object while the file is
 * changed by its own flush or by others, since what it holds must follow the disk.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "Fixture.h"
#include "TempDir.h"
#include "ini/IniFile.h"

namespace {

// A text that no test file holds as a value, so getting it back means the key was not found. An
// empty default could not be told from the value of a line such as K=.
constexpr const char* kDefault = "<default>";

struct ReadCase {
    const char* name;
    // Raw bytes as they lie on disk, while section, key and expected are UTF-8.
    std::string file;
    std::string section;
    std::string key;
    std::optional<std::string> expected;  // empty: the default
};

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, GivesTheValueTheWindowsFunctionsWould) {
    const ReadCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir / "f.ini", c.file);
    const IniFile ini(dir / "f.ini");
    // An empty expected turns into kDefault here, so one comparison serves both outcomes: K= must
    // give an empty string, and K without an equals sign must give the default.
    EXPECT_EQ(ini.ReadString(c.section, c.key, kDefault), c.expected.value_or(kDefault));
}

// Cyrillic bytes are spelled out so that the table does not lean on the converter.
const std::string kModem1Upper = "\xCC\xCE\xC4\xC5\xCC 1";  // МОДЕМ 1

// clang-format off
INSTANTIATE_TEST_SUITE_P(Syntax, IniRead, testing::Values(
    ReadCase{"PlainKey", "[S]\r\nK=v\r\n", "S", "K", "v"},
    ReadCase{"BlanksAroundKeyAndValue", "[S]\r\n \t Key \t=  va lue \t\r\n", "S", "Key", "va lue"},
    ReadCase{"BlanksAroundHeader", " \t[  S  ]\t\r\nK=1\r\n", "S", "K", "1"},
    // Vertical tab, form feed and ^Z are blanks to the Windows functions too.
    ReadCase{"OddBlanksAroundKeyAndValue", "[S]\r\n\v K\f=\x1A v \v\r\n", "S", "K", "v"},
    ReadCase{"OddBlanksAroundHeader", "\f[\vS\x1A]\r\nK=1\r\n", "S", "K", "1"},
    ReadCase{"EndOfFileMarkAfterLastValue", "[S]\r\nK=1\x1A", "S", "K", "1"},
    ReadCase{"NoBreakSpaceIsNoBlank", "[S]\r\nK=\xA0v\xA0\r\n", "S", "K", "\xC2\xA0v\xC2\xA0"},
    ReadCase{"NameRunsToLastBracket", "[a]b]\r\nK=1\r\n", "a]b", "K", "1"},
    ReadCase{"TextAfterHeaderIgnored", "[S] note\r\nK=1\r\n", "S", "K", "1"},
    // The Windows functions take "[S" for a key line, not a header.
    ReadCase{"HeaderWithoutBracket", "[S\r\nK=1\r\n", "S", "K", std::nullopt},
    ReadCase{"LineWithoutBracketStaysInItsSection", "[S]\r\n[T\r\nK=1\r\n", "S", "K", "1"},
    ReadCase{"LineWithoutBracketIsAKeyWithoutValue", "[S]\r\n[T\r\n", "S", "[T", std::nullopt},
    // Section "" is the part above the first header, so a "[]" section is out of reach.
    ReadCase{"EmptySectionName", "[]\r\nK=1\r\n", "", "K", std::nullopt},
    ReadCase{"LinesAboveTheFirstHeaderAreSectionEmpty", "K=1\r\n[]\r\nK=2\r\n", "", "K", "1"},
    ReadCase{"QuotesStripped", "[S]\r\nK= \"a b \" \r\n", "S", "K", "a b "},
    ReadCase{"InnerQuotesKept", "[S]\r\nK=\"a\"b\"\r\n", "S", "K", "a\"b"},
    ReadCase{"TwoQuotesAreEmpty", "[S]\r\nK=\"\"\r\n", "S", "K", ""},
    ReadCase{"OneQuoteStays", "[S]\r\nK=\"\r\n", "S", "K", "\""},
    ReadCase{"OpeningQuoteOnlyStays", "[S]\r\nK=\"abc\r\n", "S", "K", "\"abc"},
    ReadCase{"SingleQuotesStripped", "[S]\r\nK= ' a ' \r\n", "S", "K", " a "},
    ReadCase{"TwoSingleQuotesAreEmpty", "[S]\r\nK=''\r\n", "S", "K", ""},
    ReadCase{"OneSingleQuoteStays", "[S]\r\nK='\r\n", "S", "K", "'"},
    ReadCase{"MismatchedQuotesStay", "[S]\r\nK=\"a'\r\n", "S", "K", "\"a'"},
    ReadCase{"InnerSingleQuotesKept", "[S]\r\nK='a'b'\r\n", "S", "K", "a'b"},
    ReadCase{"ValueKeepsLaterEquals", "[S]\r\nK = a=b\r\n", "S", "K", "a=b"},
    ReadCase{"KeyWithEqualsMatchesNothing", "[S]\r\nK=a=b\r\n", "S", "K=a", std::nullopt},
    // A key is matched where its line starts, before that line's end is looked for:
    // one holding a line break must not be read across two lines.
    ReadCase{"KeyHoldingCrLfSpansNoLines", "[S]\r\nA\r\nB=1\r\n", "S", "A\r\nB", std::nullopt},
    ReadCase{"KeyHoldingLfSpansNoLines", "[S]\nA\nB=1\n", "S", "A\nB", std::nullopt},
    ReadCase{"KeyHoldingCrSpansNoLines", "[S]\rA\rB=1", "S", "A\rB", std::nullopt},
    ReadCase{"KeyLongerThanItsLine", "[S]\r\nPor\r\nPort=1\r\n", "S", "Port", "1"},
    ReadCase{"KeyLongerThanWhatIsLeft", "[S]\r\nPo", "S", "Port", std::nullopt},
    ReadCase{"LongerKeyIsAnotherKey", "[S]\r\nPorts=1\r\nPort=2\r\n", "S", "Port", "2"},
    ReadCase{"KeyAndBlanksEndingTheFile", "[S]\r\nK \t=", "S", "K", ""},
    ReadCase{"HeaderLineIsNoKeyOfItsSection", "[S]\r\n[T]=1\r\n", "T", "[T]", std::nullopt},
    ReadCase{"EmptyValueIsNotTheDefault", "[S]\r\nK=\r\n", "S", "K", ""},
    ReadCase{"KeyWithoutEqualsGivesDefault", "[S]\r\nK\r\n", "S", "K", std::nullopt},
    ReadCase{"KeyWithoutEqualsHidesLaterLine", "[S]\r\n K \r\nK=2\r\n", "S", "K", std::nullopt},
    ReadCase{"OtherKeyWithoutEqualsHidesNothing", "[S]\r\nJ\r\nK=2\r\n", "S", "K", "2"},
    ReadCase{"SemicolonIsPartOfTheKey", "[S]\r\n;Port=3\r\n", "S", ";Port", "3"},
    ReadCase{"SemicolonLineIsNoComment", "[S]\r\n;Port=3\r\n", "S", "Port", std::nullopt},
    ReadCase{"HashIsPartOfTheKey", "[S]\r\n# x=1\r\n", "S", "# x", "1"},
    ReadCase{"AsciiCaseIgnored", "[MoDeM]\r\nPORT=4\r\n", "modem", "port", "4"},
    ReadCase{"CyrillicSectionCaseIgnored", "[" + kModem1Upper + "]\r\nK=1\r\n", "модем 1", "K", "1"},
    ReadCase{"YoFoldsWithItsCapital", "[S]\r\n\xA8\xCC\xCA\xCE\xD1\xD2\xDC=12\r\n", "S", "ёмкость", "12"},
    ReadCase{"OtherCyrillicPairs", "[\x80\x8A\xA1\xB2]\r\nK=1\r\n", "ђљўі", "K", "1"},
    ReadCase{"FirstSectionWins", "[S]\r\nA=1\r\n[s]\r\nA=2\r\nB=3\r\n", "S", "A", "1"},
    ReadCase{"LaterTwinSectionUnseen", "[S]\r\nA=1\r\n[s]\r\nA=2\r\nB=3\r\n", "S", "B", std::nullopt},
    ReadCase{"FirstKeyWins", "[S]\r\nA=1\r\na=2\r\n", "S", "A", "1"},
    ReadCase{"KeysBeforeAnySectionBelongToNone", "A=1\r\n[S]\r\nB=2\r\n", "S", "A", std::nullopt},
    ReadCase{"KeysOfNextSectionUnseen", "[S]\r\n[T]\r\nA=1\r\n", "S", "A", std::nullopt},
    ReadCase{"MissingSection", "[S]\r\nA=1\r\n", "T", "A", std::nullopt},
    ReadCase{"LoneCrEndsLines", "[S]\rA=1\rB=2", "S", "B", "2"},
    ReadCase{"HeaderAfterLoneCr", "[A]\rK=1\r[B]\rK=2", "B", "K", "2"},
    ReadCase{"IndentedHeaderInsideFile", "[A]\r\nK=1\r\n\t [B]\r\nK=2\r\n", "B", "K", "2"},
    ReadCase{"BracketInValueOpensNoSection", "[S]\r\nK=[T]\r\nL=1\r\n", "S", "L", "1"},
    ReadCase{"BracketInValueIsKept", "[S]\r\nK= [T]\r\n", "S", "K", "[T]"},
    ReadCase{"BracketAfterTextOpensNoSection", "[S]\r\nx [T]\r\nL=1\r\n", "T", "L", std::nullopt},
    ReadCase{"LfEndsLines", "[S]\nA=1\nB=2\n", "S", "B", "2"},
    ReadCase{"MixedEndings", "[S]\r\nA=1\rB=2\nC=3", "S", "C", "3"},
    ReadCase{"BlankLinesInside", "[S]\r\n\r\n \t \r\nA=1\r\n", "S", "A", "1"},
    ReadCase{"ValueDecoded", "[S]\r\nK=\xC0\xE1\xE2 \x98\r\n", "S", "K", "Абв \xC2\x98"},
    ReadCase{"GivenNamesTrimmed", "[S]\r\nK=1\r\n", " S\t", " K ", "1"},
    ReadCase{"NameWithoutCodePageFormMatchesNothing", "[S]\r\nK=1\r\n", "日本", "K", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(IniFileRead, MissingFileHasNoSectionsAndGivesDefaults) {
    TempDir dir;
    const IniFile ini(dir / "absent.ini");
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_EQ(ini.ReadString("S", "K", kDefault), kDefault);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.ini"));
}

TEST(IniFileRead, MissingFolderGivesDefaults) {
    TempDir dir;
    // The parent folder is absent too, which must look the same to a reader as an absent file and
    // raise no error.
    const IniFile ini(dir / "no" / "such.ini");
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_EQ(ini.ReadString("S", "K", kDefault), kDefault);
}

TEST(IniFileRead, SectionsInFileOrderAsSpelledWithTwins) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "K=0\r\n[B]\r\n[a]\r\nX=1\r\n  [ " + kModem1Upper + " ] \r\n[b]\r\n");
    const IniFile ini(dir / "f.ini");
    // K=0 stands above the first header and adds no name. The twin [b] is listed beside [B]
    // although a lookup ignores case, and the blanks inside the brackets are trimmed.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"B", "a", "МОДЕМ 1", "b"}));
}

struct NamesCase {
    const char* name;
    std::string file;
    // In file order, decoded and trimmed, with no entry for a line that is not a header.
    std::vector<std::string> sections;
};

class IniSectionNames : public testing::TestWithParam<NamesCase> {};

// The name runs from the '[' to the line's last ']', trimmed; a line whose first
// non-blank byte is not '[', or with no ']' after it, is no header.
TEST_P(IniSectionNames, AreListedAsTheHeadersSpellThem) {
    TempDir dir;
    WriteBytes(dir / "f.ini", GetParam().file);
    EXPECT_EQ(IniFile(dir / "f.ini").ReadSections(), GetParam().sections);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Headers, IniSectionNames, testing::Values(
    NamesCase{"ToTheLastBracket", "[a]b]\r\nK=1\r\n", {"a]b"}},
    NamesCase{"BracketsInside", "[[x]]\r\n[]]\r\n", {"[x]", "]"}},
    NamesCase{"TextAfterTheLastBracket", "[S] ] note\r\n", {"S]"}},
    NamesCase{"BlanksTrimmedInsideAndOut", " \t[  a b \v]\f x\r\n", {"a b"}},
    NamesCase{"NoClosingBracket", "[S\r\n[T]", {"T"}},
    NamesCase{"ClosingBracketOnTheNextLine", "[S\r]\r\n[T\n]", {}},
    NamesCase{"TextBeforeTheBracket", "x[S]\r\nK=[T]\r\n", {}},
    NamesCase{"EveryEnding", "[A]\r[B]\n[C]\r\n[D]", {"A", "B", "C", "D"}}),
    [](const testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.name); });
// clang-format on

// Names of headers read, of sections edited and of sections the writes add, before
// and after the flush moves them.
TEST(IniFileRead, SectionsListedAlikeThroughWritesAndTheirFlush) {
    TempDir dir;
    // The last line has no line end, so a section added after it needs one put in first; otherwise
    // its header would become part of the value of B.
    WriteBytes(dir / "f.ini", "[S]\r\nA=1\r\n[ Last ]\r\nB=2");
    IniFile ini(dir / "f.ini");
    ini.WriteString("Last", "B", "22");
    ini.WriteString("New", "C", "3");
    // Made after the edit of Last, which lies further down. The value grows by one byte, from 1 to
    // 11, so the flush moves every section below S.
    ini.WriteString("S", "A", "11");
    ini.WriteString("Newer", "D", "4");
    // New sections follow the old ones in the order of their first write, and Last is listed
    // without the blanks of its header.
    const std::vector<std::string> names = {"S", "Last", "New", "Newer"};
    // Before the flush the list already includes sections that exist only in memory.
    EXPECT_EQ(ini.ReadSections(), names);
    ini.UpdateFile();
    EXPECT_EQ(ini.ReadSections(), names);
    // A fresh object sees just what reached the disk, so this separates a wrong file from wrong
    // positions kept by the old object.
    EXPECT_EQ(IniFile(dir / "f.ini").ReadSections(), names);
    EXPECT_EQ(ini.ReadString("Newer", "D", kDefault), "4");
}

TEST(IniFileRead, SectionsWithEmptyNamesAreNotListed) {
    TempDir dir;
    // The names in [] and [ \t ] are empty once trimmed, and [T has no closing bracket, so S alone
    // remains.
    WriteBytes(dir / "f.ini", "K=0\r\n[]\r\nA=1\r\n[ \t ]\r\n[S]\r\n[T\r\n");
    const IniFile ini(dir / "f.ini");
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"S"});
}

TEST(IniFileRead, TwinSectionsReadInFileOrderAllGiveTheFirst) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nA=1\r\n[s]\r\nA=2\r\nB=3\r\n[T]\r\nA=4\r\n[S]\r\nA=5\r\n");
    const IniFile ini(dir / "f.ini");
    std::vector<std::string> values;
    // The names come as S, s, T, S, and each lookup goes to the first section that matches without
    // regard to case. Both later twins therefore give 1 from the top section, and their own values
    // 2 and 5 are never seen.
    for (const std::string& name : ini.ReadSections()) values.push_back(ini.ReadString(name, "A", kDefault));
    EXPECT_EQ(values, (std::vector<std::string>{"1", "1", "4", "1"}));
    // B stands only in the second twin. Sections of the same name are not merged, so the default
    // comes back even when the name is spelled exactly as that twin spells it.
    EXPECT_EQ(ini.ReadString("s", "B", kDefault), kDefault);
}

TEST(IniFileRead, ServerFixture) {
    TempDir dir;
    WriteBytes(dir / "OrvekS.ini", Fixture("server-crlf.ini"));
    const IniFile ini(dir / "OrvekS.ini");
    // The twin at the end is listed in its own spelling, though lookups under either spelling
    // reach the first of the two.
    EXPECT_EQ(ini.ReadSections(),
              (std::vector<std::string>{"Main", "Channels\\Com1", "КАНАЛЫ\\Резерв", "channels\\com1"}));
    EXPECT_EQ(ini.ReadString("Main", "Name", kDefault), "Сервер связи");
    // Outer blanks are trimmed from a bare value, so these can survive only inside quotes, which
    // are stripped in turn.
    EXPECT_EQ(ini.ReadString("Main", "Title", kDefault), "  Главный  ");
    EXPECT_EQ(ini.ReadString("CHANNELS\\com1", "modem", kDefault), "Модем 1");
    EXPECT_EQ(ini.ReadString("Channels\\Com1", "Line", kDefault), "Dialup");
    EXPECT_EQ(ini.ReadString("Channels\\Com1", "Mode", kDefault), "Server");
    // A semicolon starts no comment but belongs to the key, so ;Mode and Mode are two keys with a
    // value each.
    EXPECT_EQ(ini.ReadString("Channels\\Com1", ";Mode", kDefault), "Client");
    // The value comes back as text; nothing here turns it into a number.
    EXPECT_EQ(ini.ReadString("Channels\\Com1", "RingCount", kDefault), "$0A");
    EXPECT_EQ(ini.ReadString("Channels\\Com1", "ОБЫЧНЫЙ режим", kDefault), kDefault);
    // Looked up in lower case, while the header is spelled in capitals. Both the section and the
    // letter ё in the key depend on folding beyond ASCII.
    EXPECT_EQ(ini.ReadString("каналы\\резерв", "ёмкость", kDefault), "12");
    EXPECT_EQ(ini.ReadString("Каналы\\Резерв", "Modem", kDefault), "Модем 2");
}

TEST(IniFileRead, LongValueAndKeyReadWhole) {
    std::string value;
    // Adds one digit a pass and stops at 5000. The END after them makes a cut-off tail visible,
    // and the changing digits would show a piece lost or repeated in the middle.
    for (int i = 0; value.size() < 5000; ++i) value += std::to_string(i % 10);
    value += "END";
    // Long enough that a fixed buffer of a usual size would cut the name and the lookup would
    // miss.
    const std::string key(3000, 'k');
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\n" + key + "=" + value + "\r\n");
    const IniFile ini(dir / "f.ini");
    EXPECT_EQ(ini.ReadString("S", key, kDefault), value);
}

TEST(IniFileRead, EverySectionSeenPastManyBytesOfNames) {
    std::string file;
    std::vector<std::string> names;
    // Each name has 23 characters before its number, so the 2000 names come to more than 50,000
    // bytes, well past what a small fixed buffer for the list could hold.
    for (int i = 0; i < 2000; ++i) {
        names.push_back("Channel section number " + std::to_string(i));
        file += "[" + names.back() + "]\r\nModem=" + std::to_string(i) + "\r\n";
    }
    TempDir dir;
    WriteBytes(dir / "f.ini", file);
    const IniFile ini(dir / "f.ini");
    EXPECT_EQ(ini.ReadSections(), names);
    // Reading from the last section shows that it can be reached by a lookup and not just listed.
    EXPECT_EQ(ini.ReadString(names.back(), "Modem", kDefault), "1999");
}

TEST(IniFileRead, ListingTheSectionsSeesAnotherProgramsEditAtOnce) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "[S]\r\nK=1\r\n");
    const IniFile ini(dir / "f.ini");
    // Makes the object read the file first, so that it may already hold the old text when the file
    // changes under it.
    ASSERT_EQ(ini.ReadString("S", "K", kDefault), "1");
    // The new text also differs in length, 16 bytes against 10, so the two versions can be told
    // apart even if both writes get the same timestamp.
    WriteBytes(dir / "f.ini", "[S]\r\nK=22\r\n[T]\r\n");
    // The listing comes before the lookup on purpose: it is the call that must notice the change,
    // and the read after it then has to use the new text.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"S", "T"}));
    EXPECT_EQ(ini.ReadString("S", "K", kDefault), "22");
    // Removal counts as a change too. After the next listing the object must forget the values it
    // held and answer as it does for a file that never existed.
    std::filesystem::remove(dir / "f.ini");
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_EQ(ini.ReadString("S", "K", kDefault), kDefault);
}

}  // namespace
