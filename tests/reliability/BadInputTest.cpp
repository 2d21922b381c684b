// Server files as years of hand edits and broken tools leave them: the load neither
// crashes nor hangs, and a save changes exactly the lines it writes; every other
// byte, odd or not, stays where it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"
#include "ini/IniError.h"

namespace {

using Replacements = std::vector<std::pair<std::string, std::string>>;

struct Files {
    std::string modems;
    std::string channels;
    Replacements modemEdits;  // what the save must change in each file, each exactly once
    Replacements channelEdits;
    std::string loadedRingCount = "1";
};

const std::string kTenMegabytes(10 * 1024 * 1024, 'x');

std::string Joined(const std::vector<std::string>& lines, const std::string& ending) {
    std::string text;
    for (const std::string& line : lines) text += line + ending;
    return text;
}

std::vector<std::string> ModemLines() {
    return {"[Modem A]",
            "Port=1",
            "Baud=115200",
            "ConnectTime=60",
            "LockDTE=1",
            "CheckDCD=1",
            "HwFlowCtrl=0",
            "CmdInit=AT&F^M",
            "CmdLeasedLine=AT&L1^M",
            "CmdNoDialTone=ATX1^M",
            "CmdCheckDialTone=^M",
            "CmdDialPrefix=ATDP",
            "CmdDialSufix=ATA^M",
            "CmdAnswer=ATDP1^M",
            "CmdHangUp=ATH^M"};
}

std::vector<std::string> ChannelLines() {
    return {"[Server]",    "Name=Orvek",  "[Channels\\Com1]", "Modem=Modem A",  "Mode=Server",
            "Line=Dialup", "RingCount=1", "CheckLineTime=0",  "Script=dial.scr"};
}

// The edit every case makes: a new CmdInit and RingCount.
const Replacements kModemEdit = {{"CmdInit=AT&F^M", "CmdInit=ATZ^M"}};
const Replacements kChannelEdit = {{"RingCount=1", "RingCount=3"}};

Files Plain(const std::string& ending = "\r\n") {
    return {Joined(ModemLines(), ending), Joined(ChannelLines(), ending), kModemEdit, kChannelEdit};
}

Files WithChannelLines(std::vector<std::string> lines, const std::string& ending = "\r\n") {
    Files files = Plain(ending);
    files.channels = Joined(lines, ending);
    return files;
}

std::vector<std::string> Replace(std::vector<std::string> lines, const std::string& from, const std::string& to) {
    for (std::string& line : lines) {
        if (line == from) line = to;
    }
    return lines;
}

std::vector<std::string> Insert(std::vector<std::string> lines, std::size_t at, const std::string& line) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    return lines;
}

std::string ManySections(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[Objects\\Item" + std::to_string(i) + "]\r\nA=" + std::to_string(i) + "\r\n";
    return text;
}

// Each line with the next of LF, CRLF and CR in turn.
std::string MixedEndings(const std::vector<std::string>& lines) {
    static const char* const kEndings[] = {"\n", "\r\n", "\r"};
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + kEndings[i % 3];
    return text;
}

struct BadCase {
    const char* label;
    std::function<Files()> make;
};

std::vector<BadCase> Cases() {
    // clang-format off
    return {
        {"NulInAnotherSection", [] { return WithChannelLines(Replace(ChannelLines(), "Name=Orvek", std::string("Name=Or\0vek", 11))); }},
        {"NulInAKeyWeNeverWrite",
         [] { return WithChannelLines(Replace(ChannelLines(), "Script=dial.scr", std::string("Script=dial\0.scr", 16))); }},
        {"LineOfNulsBeforeTheChannel", [] { return WithChannelLines(Insert(ChannelLines(), 2, std::string(16, '\0'))); }},
        {"NulInAnUnboundModem",
         [] {
             Files files = Plain();
             files.modems += std::string("[Old]\r\nCmdInit=A\0B\r\n", 20);
             return files;
         }},
        {"CrOnlyEndings", [] { return Plain("\r"); }},
        {"LfOnlyEndings", [] { return Plain("\n"); }},
        {"MixedEndings",
         [] {
             Files files = Plain();
             files.modems = MixedEndings(ModemLines());
             files.channels = MixedEndings(ChannelLines());
             return files;
         }},
        {"NoLineBreakAtTheEnd",
         [] {
             Files files = Plain();
             files.channels.resize(files.channels.size() - 2);
             files.modems.resize(files.modems.size() - 2);
             return files;
         }},
        {"TenMegabyteLine", [] { return WithChannelLines(Insert(ChannelLines(), 1, "Blob=" + kTenMegabytes)); }},
        {"TenMegabyteLastLineWithoutBreak",
         [] {
             Files files = Plain();
             files.channels += "[Tail]\r\nBlob=" + kTenMegabytes;
             return files;
         }},
        {"TenMegabyteHeader",
         [] {
             Files files = Plain();
             files.modems = "[" + kTenMegabytes + "]\r\nPort=9\r\n" + files.modems;
             return files;
         }},
        {"TenMegabyteFileOfOneLine",
         [] {
             Files files = Plain();
             files.channels = kTenMegabytes + "\r" + files.channels;
             return files;
         }},
        {"HundredThousandSections",
         [] {
             Files files = Plain();
             files.channels = ManySections(100000) + files.channels;
             files.modems = ManySections(100000) + files.modems;
             return files;
         }},
        // No ']': as for the Windows functions, a key line, not a header.
        {"LinesOpeningWithABracketButNoClosingOne",
         [] {
             Files files = WithChannelLines(
                 Insert(Replace(ChannelLines(), "[Server]", "  [Server"), 4, "[not a header=1"));
             files.modems = "[Old\r\nPort=2\r\n" + files.modems;
             return files;
         }},
        {"HeaderWithTextAfterTheBracket",
         [] { return WithChannelLines(Replace(ChannelLines(), "[Server]", "[Server] ; the server's own")); }},
        {"KeysWithoutEquals",
         [] {
             Files files = WithChannelLines(
                 Insert(Replace(ChannelLines(), "Line=Dialup", "Line"), 4, "a line with no equals sign"));
             // Line reads as missing, so the save writes it: that line gets its value.
             files.channelEdits.push_back({"\r\nLine\r\n", "\r\nLine=Dialup\r\n"});
             return files;
         }},
        {"KeyWithoutEqualsHidesALaterOne",
         [] {
             Files files = WithChannelLines(Insert(Replace(ChannelLines(), "RingCount=1", "RingCount"), 8, "RingCount=5"));
             files.channelEdits = {{"RingCount\r\n", "RingCount=3\r\n"}};
             return files;
         }},
        {"BlanksAndQuotesAroundValues",
         [] {
             Files files = WithChannelLines(Replace(Replace(ChannelLines(), "RingCount=1", "  RingCount =  \"1\"  "),
                                                    "Mode=Server", "Mode\t=\tServer"));
             // The key as the file spells it, without the blanks around it.
             files.channelEdits = {{"  RingCount =  \"1\"  ", "RingCount=3"}};
             return files;
         }},
    };
    // clang-format on
}

std::string Applied(std::string text, const Replacements& edits) {
    for (const auto& [from, to] : edits) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
            ADD_FAILURE() << "the case's text to change is not there exactly once: " << from;
            return text;
        }
        text.replace(at, from.size(), to);
    }
    return text;
}

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class BadInput : public testing::TestWithParam<BadCase> {};

TEST_P(BadInput, LoadsAndTheSaveChangesOnlyItsOwnLines) {
    const Files files = GetParam().make();
    ScratchFolder folder;
    WriteBytes(folder / kModemFileName, files.modems);
    WriteBytes(folder / kChannelFileName, files.channels);

    ModemList list;
    FolderSnapshot seen = LoadModems(list, folder.Path());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Name(0), "Modem A");
    EXPECT_EQ(list.Field(0, fCmdInit), "AT&F^M");
    EXPECT_EQ(list.Field(0, fRingCount), files.loadedRingCount);
    list.SetField(0, fCmdInit, "ATZ^M");
    list.SetField(0, fRingCount, "3");
    SaveModems(list, folder.Path(), seen);

    // Compared whole, not line by line: a moved or doubled byte anywhere shows.
    const std::string modemsAfter = Applied(files.modems, files.modemEdits);
    const std::string channelsAfter = Applied(files.channels, files.channelEdits);
    EXPECT_EQ(ReadBytes(folder / kModemFileName), modemsAfter) << "Modems.ini differs";
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), channelsAfter) << "OrvekS.ini differs";

    // A second save with nothing changed changes nothing.
    SaveModems(list, folder.Path(), seen);
    EXPECT_EQ(ReadBytes(folder / kModemFileName), modemsAfter);
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), channelsAfter);
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{kModemFileName, kChannelFileName}));
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

// The plain files, the channel's Line holding a NUL, written into the folder.
Files WriteWithNulInLine(const ScratchFolder& folder) {
    Files files = WithChannelLines(Replace(ChannelLines(), "Line=Dialup", std::string("Line=Dial\0up", 12)));
    WriteBytes(folder / kModemFileName, files.modems);
    WriteBytes(folder / kChannelFileName, files.channels);
    return files;
}

// A value the file holds with a NUL in it is loaded as it is. Where the file reads it
// so already the save leaves its line as it is; written anywhere else it would be
// cut for the server, so the save refuses it, names it, and writes nothing.
TEST(BadInputValue, NulInALoadedValueStaysWhereItIsAndIsRefusedElsewhere) {
    ScratchFolder folder;
    const Files files = WriteWithNulInLine(folder);
    ModemList list;
    FolderSnapshot seen = LoadModems(list, folder.Path());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Field(0, fLine), std::string("Dial\0up", 7));
    list.SetField(0, fCmdInit, "ATZ^M");

    SaveModems(list, folder.Path(), seen);
    const std::string modemsAfter = Applied(files.modems, kModemEdit);
    EXPECT_EQ(ReadBytes(folder / kModemFileName), modemsAfter);
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), files.channels);

    // On port 2 its line settings go into Channels\Com2, which holds no such line.
    list.SetField(0, fPort, "2");
    EXPECT_EQ(SaveMessage(list, folder.Path(), seen), RefusalFacts(0, fLine, RefusalReason::LineBreak));
    EXPECT_EQ(ReadBytes(folder / kModemFileName), modemsAfter);
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), files.channels);

    list.SetField(0, fLine, "Dialup");
    SaveModems(list, folder.Path(), seen);
    EXPECT_EQ(ReadBytes(folder / kChannelFileName),
              files.channels +
                  "[Channels\\Com2]\r\nModem=Modem A\r\nMode=Server\r\nLine=Dialup\r\n"
                  "RingCount=1\r\nCheckLineTime=0\r\n");
}

// Two entries on one port: the first one's save rewrites the channel's Line, so the
// second's NUL value, which the file reads so now, would have to be written after
// all. The check runs the save's writes in order, so it is refused before any is.
TEST(BadInputValue, NulValueAnEarlierEntryWritesOverIsRefusedBeforeAnyWrite) {
    ScratchFolder folder;
    const Files files = WriteWithNulInLine(folder);
    ModemList loaded;
    FolderSnapshot seen = LoadModems(loaded, folder.Path());
    ASSERT_EQ(loaded.Count(), 1);
    ModemEntry first = loaded.At(0);
    first.name = "Modem B";
    first[fLine] = "Dialup";
    ModemList list;
    list.Append(first);
    list.Append(loaded.At(0));

    EXPECT_EQ(SaveMessage(list, folder.Path(), seen), RefusalFacts(1, fLine, RefusalReason::LineBreak));
    EXPECT_EQ(ReadBytes(folder / kModemFileName), files.modems);
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), files.channels);
}

// A value the file reads as it is now is never refused, however it is spelled there:
// a save with an edit elsewhere leaves its line byte for byte.
struct UntouchedCase {
    const char* label;
    std::string line;    // the CmdDialPrefix line of the modem file
    std::string loaded;  // what it reads as
};

void PrintTo(const UntouchedCase& c, std::ostream* os) { *os << c.label; }

class UntouchedValue : public testing::TestWithParam<UntouchedCase> {};

TEST_P(UntouchedValue, LoadsAndStaysByteForByte) {
    ScratchFolder folder;
    Files files = Plain();
    files.modems = Joined(Replace(ModemLines(), "CmdDialPrefix=ATDP", GetParam().line), "\r\n");
    WriteBytes(folder / kModemFileName, files.modems);
    WriteBytes(folder / kChannelFileName, files.channels);
    ModemList list;
    FolderSnapshot seen = LoadModems(list, folder.Path());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Field(0, fCmdDialPrefix), GetParam().loaded);
    list.SetField(0, fCmdInit, "ATZ^M");

    EXPECT_EQ(SaveMessage(list, folder.Path(), seen), "");
    EXPECT_EQ(ReadBytes(folder / kModemFileName), Applied(files.modems, kModemEdit));
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), files.channels);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, UntouchedValue,
    testing::Values(UntouchedCase{"QuotesKeepATrailingBlank", "CmdDialPrefix=\"ATDT \"", "ATDT "},
                    UntouchedCase{"BlanksAroundTheQuotes", "CmdDialPrefix = \"ATDT \"  ", "ATDT "},
                    UntouchedCase{"SingleQuotes", "CmdDialPrefix=' ATDT'", " ATDT"},
                    UntouchedCase{"QuotesInQuotes", "CmdDialPrefix=\"\"AT\"\"", "\"AT\""},
                    UntouchedCase{"QuotesAroundAPlainValue", "CmdDialPrefix=\"ATDT\"", "ATDT"},
                    UntouchedCase{"BlanksAroundAPlainValue", "CmdDialPrefix =  ATDT ", "ATDT"},
                    UntouchedCase{"ControlCharacter", "CmdDialPrefix=AT\x01DT", "AT\x01DT"}),
    [](const testing::TestParamInfo<UntouchedCase>& info) { return std::string(info.param.label); });
// clang-format on

}  // namespace
