// Names and values with the INI syntax's own characters: a save either writes them
// so that a load reads the same entry back (and the file holds what is stated
// here), or refuses before writing anything, with a message naming the modem.
#include <gtest/gtest.h>

#include <optional>

#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"
#include "config/ModemDefaults.h"

namespace fs = std::filesystem;

namespace {

// The server's own section first, with no Modem key: a name that reads back empty
// would bind to it.
const char* const kChannelsBefore = "[Server]\r\nName=Orvek\r\n";
const char* const kModemsBefore = "[Old]\r\nPort=4\r\n";

std::string NewModemSection(const std::string& header, const std::string& cmdInit) {
    return header +
           "\r\nPort=1\r\nBaud=115200\r\nConnectTime=60\r\nLockDTE=1\r\nCheckDCD=1\r\nHwFlowCtrl=0\r\n"
           "CmdInit=" +
           cmdInit +
           "\r\nCmdLeasedLine=AT&L1^M\r\nCmdNoDialTone=ATX1^M\r\nCmdCheckDialTone=^M\r\n"
           "CmdDialPrefix=ATDP\r\nCmdDialSufix=ATA^M\r\nCmdAnswer=ATDP1^M\r\nCmdHangUp=ATH^M\r\n";
}

std::string NewChannelSection(const std::string& modemLine, const std::string& line) {
    return "[Channels\\Com1]\r\n" + modemLine + "\r\nMode=Server\r\nLine=" + line +
           "\r\nRingCount=1\r\nCheckLineTime=0\r\n";
}

std::vector<ModemEntry> EntriesOf(const ModemList& list) { return {list.begin(), list.end()}; }

struct Case {
    const char* label;
    std::string name;
    std::string cmdInit;
    std::string line;
    // Saved: the modem section's header, the channel's Modem line and the text after
    // "CmdInit=" and "Line=", as the files then hold them (UTF-8 here). Refused:
    // empty, and the message.
    std::string header;
    std::string modemLine;
    std::string cmdInitText;
    std::string lineText;
    std::string refusal;
};

Case Saved(const char* label, std::string name, std::string header, std::string modemLine) {
    return {label,    std::move(name), "AT&F^M", "Dialup", std::move(header), std::move(modemLine),
            "AT&F^M", "Dialup",        ""};
}

// Blanks at the ends and a pair of quotes around a value are kept by writing it
// between double quotes, which reading takes off again.
Case SavedValue(const char* label, std::string cmdInit, std::string line, std::string cmdInitText = {},
                std::string lineText = {}) {
    if (cmdInitText.empty()) cmdInitText = cmdInit;
    if (lineText.empty()) lineText = line;
    return {label,       "Модем 1",       std::move(cmdInit),     std::move(line),
            "[Модем 1]", "Modem=Модем 1", std::move(cmdInitText), std::move(lineText),
            ""};
}

Case Refused(const char* label, std::string name, std::string cmdInit, std::string line, std::string message) {
    return {label, std::move(name), std::move(cmdInit), std::move(line), "", "", "", "", std::move(message)};
}

std::string NameRefusal(RefusalReason reason, const std::string& subject = {}) {
    return RefusalFacts(0, kNameField, reason, subject);
}

std::string FieldRefusal(int field, RefusalReason reason) { return RefusalFacts(0, field, reason); }

constexpr RefusalReason kBlanks = RefusalReason::BlanksAtEnds;
constexpr RefusalReason kBreak = RefusalReason::LineBreak;

std::vector<Case> Cases() {
    // clang-format off
    return {
        // A header's name runs to its last ']', a key's value from its first '=';
        // ';' starts no comment.
        Saved("BracketInside", "Модем ]1", "[Модем ]1]", "Modem=Модем ]1"),
        Saved("BracketAtTheEnd", "Модем]", "[Модем]]", "Modem=Модем]"),
        Saved("BracketThenText", "a] b", "[a] b]", "Modem=a] b"),
        Saved("OpeningBracketFirst", "[x", "[[x]", "Modem=[x"),
        Saved("EqualsSign", "a=b", "[a=b]", "Modem=a=b"),
        Saved("SemicolonFirst", ";Модем", "[;Модем]", "Modem=;Модем"),
        Saved("OneQuote", "\"Модем", "[\"Модем]", "Modem=\"Модем"),
        Saved("InnerBlanks", "Модем  на  COM1", "[Модем  на  COM1]", "Modem=Модем  на  COM1"),
        Refused("LeadingSpace", " Модем", "AT&F^M", "Dialup", NameRefusal(kBlanks)),
        Refused("TrailingSpace", "Модем ", "AT&F^M", "Dialup", NameRefusal(kBlanks)),
        Refused("TrailingTab", "Модем\t", "AT&F^M", "Dialup", NameRefusal(kBlanks)),
        Refused("Empty", "", "AT&F^M", "Dialup", NameRefusal(RefusalReason::EmptyName)),
        // A header keeps quotes; the Modem value gets a pair more.
        Saved("InQuotes", "\"Модем\"", "[\"Модем\"]", "Modem=\"\"Модем\"\""),
        Saved("InSingleQuotes", "'Модем'", "['Модем']", "Modem=\"'Модем'\""),
        Refused("TrailingFormFeed", "Модем\f", "AT&F^M", "Dialup", NameRefusal(kBlanks)),
        Refused("LineBreak", "Мо\r\nдем", "AT&F^M", "Dialup", NameRefusal(kBreak)),
        Refused("NoCodePageForm", "Модем 日本", "AT&F^M", "Dialup",
                NameRefusal(RefusalReason::NoCodePageForm, "日")),
        Refused("Emoji", "Модем 😀", "AT&F^M", "Dialup",
                NameRefusal(RefusalReason::NoCodePageForm, "😀")),
        Refused("NotUtf8", "Modem \xff", "AT&F^M", "Dialup",
                NameRefusal(RefusalReason::NotUtf8)),
        SavedValue("ValueWithEquals", "ATS0=1^M", "Dialup"),
        SavedValue("ValueInBrackets", "[ATZ]", "Dialup"),
        SavedValue("ValueWithSemicolon", ";ATZ", "Dialup"),
        SavedValue("ValueWithOneQuote", "\"ATZ", "Dialup"),
        SavedValue("ValueWithMismatchedQuotes", "\"ATZ'", "Dialup"),
        SavedValue("ValueWithInnerQuotes", "AT\"Z\"^M", "Dialup"),
        SavedValue("EmptyValue", "", "Dialup"),
        SavedValue("ValueWithTrailingSpace", "ATDT ", "Dialup", "\"ATDT \""),
        SavedValue("ValueWithLeadingTab", "AT&F^M", "\tDialup", "", "\"\tDialup\""),
        SavedValue("ValueInQuotes", "\"AT\"", "Dialup", "\"\"AT\"\""),
        SavedValue("ValueInSingleQuotes", "'ATZ'", "Dialup", "\"'ATZ'\""),
        SavedValue("ValueOfBlanksOnly", "  ", "\f", "\"  \"", "\"\f\""),
        SavedValue("QuotesAndBlanks", " \"ATZ\" ", "Dialup", "\" \"ATZ\" \""),
        SavedValue("ValueOfTwoQuotes", "\"\"", "''", "\"\"\"\"", "\"''\""),
        SavedValue("ValueOfOneQuote", "\"", "'", "\"", "'"),
        Refused("ValueWithNul", "Модем 1", std::string("AT\0Z", 4), "Dialup", FieldRefusal(fCmdInit, kBreak)),
        Refused("PastedLineBreak", "Модем 1", "AT\nZ", "Dialup", FieldRefusal(fCmdInit, kBreak)),
    };
    // clang-format on
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class RoundTrip : public testing::TestWithParam<Case> {};

TEST_P(RoundTrip, SavesWhatReadsBackOrRefusesBeforeWriting) {
    const Case& c = GetParam();
    ScratchFolder folder;
    WriteBytes(folder / kModemFileName, kModemsBefore);
    WriteBytes(folder / kChannelFileName, kChannelsBefore);
    ModemList list;
    ModemEntry entry = NewModemEntry(1, {1});
    entry.name = c.name;
    entry[fCmdInit] = c.cmdInit;
    entry[fLine] = c.line;
    list.Append(entry);

    FolderSnapshot none;
    const std::string message = SaveMessage(list, folder.Path(), none);

    if (!c.refusal.empty()) {
        EXPECT_EQ(message, c.refusal);
        EXPECT_EQ(ReadBytes(folder / kModemFileName), kModemsBefore);
        EXPECT_EQ(ReadBytes(folder / kChannelFileName), kChannelsBefore);
        EXPECT_EQ(EntriesOf(list), std::vector<ModemEntry>{entry});
        return;
    }
    ASSERT_EQ(message, "");
    EXPECT_EQ(ReadBytes(folder / kModemFileName),
              kModemsBefore + NewModemSection(InCodePage(c.header), InCodePage(c.cmdInitText)));
    EXPECT_EQ(ReadBytes(folder / kChannelFileName),
              kChannelsBefore + NewChannelSection(InCodePage(c.modemLine), InCodePage(c.lineText)));
    ModemList loaded;
    LoadModems(loaded, folder.Path());
    EXPECT_EQ(EntriesOf(loaded), std::vector<ModemEntry>{entry});
}

INSTANTIATE_TEST_SUITE_P(Table, RoundTrip, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

// Section names differ only in letter case are one section, but a modem is bound to
// its channel by the exact spelling: such a name would save into the other's
// section and vanish from the list at the next load.
struct CaseTwinCase {
    const char* label;
    std::vector<std::string> names;  // the list, in order; the file holds small_server
    std::string message;
};

void PrintTo(const CaseTwinCase& c, std::ostream* os) { *os << c.label; }

class CaseTwin : public testing::TestWithParam<CaseTwinCase> {};

TEST_P(CaseTwin, IsRefusedAndNothingIsWritten) {
    const CaseTwinCase& c = GetParam();
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    ModemList list;
    FolderSnapshot seen = LoadModems(list, folder.Path());
    list.SetName(0, c.names.front());
    for (std::size_t i = 1; i < c.names.size(); ++i) {
        ModemEntry entry = NewModemEntry(static_cast<int>(i) + 1, {1, 2, 3});
        entry.name = c.names[i];
        list.Append(entry);
    }
    EXPECT_EQ(SaveMessage(list, folder.Path(), seen), c.message);
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsBefore());
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), small_server::ChannelsBefore());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CaseTwin, testing::Values(
    CaseTwinCase{"RenamedInCaseOnly", {"МОДЕМ 1"},
                 RefusalFacts(0, kNameField, RefusalReason::SectionInOtherCase, "Модем 1")},
    CaseTwinCase{"AnUnboundSection", {"Модем 1", "старый"},
                 RefusalFacts(1, kNameField, RefusalReason::SectionInOtherCase, "Старый")},
    CaseTwinCase{"TwoEntries", {"Модем 1", "Линия Ё", "линия ё"},
                 RefusalFacts(2, kNameField, RefusalReason::NameInOtherCase, "", 1)},
    // The same name twice would write both into one section, the later one's values
    // over the earlier's.
    CaseTwinCase{"TheSameNameTwice", {"Модем 1", "Модем 1"},
                 RefusalFacts(1, kNameField, RefusalReason::SameNameTwice, "", 0)},
    CaseTwinCase{"RenamedToAnotherEntrysName", {"Модем 2", "Модем 3", "Модем 2"},
                 RefusalFacts(2, kNameField, RefusalReason::SameNameTwice, "", 0)}),
    [](const testing::TestParamInfo<CaseTwinCase>& info) { return std::string(info.param.label); });
// clang-format on

}  // namespace
