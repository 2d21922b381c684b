#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/ModemDefaults.h"

namespace {

TEST(NewModemEntry, TakesNameFromOrdinalAndPortFromThatItem) {
    const ModemEntry entry = NewModemEntry(3, {1, 4, 7, 9});
    EXPECT_EQ(entry.name, "Modem 3");
    EXPECT_EQ(entry[fPort], "7");
}

// What every new modem starts with is the requirement itself, field by field, so
// it is written out here rather than taken from the product's own table.
TEST(NewModemEntry, HoldsTheNewEntryValues) {
    const ModemEntry entry = NewModemEntry(1, {2});
    // clang-format off
    const std::vector<std::pair<int, std::string>> expected = {
        {fPort, "2"},               {fBaud, "115200"},          {fCmdInit, "AT&F^M"},
        {fCmdHangUp, "ATH^M"},      {fCmdLeasedLine, "AT&L1^M"}, {fCmdNoDialTone, "ATX1^M"},
        {fCmdDialPrefix, "ATDP"},   {fDialSuffix, "^M"},        {fAnswerCommand, "ATA^M"},
        {fDialToneCheck, "ATDP1^M"}, {fConnectTime, "60"},       {fLockDTE, "1"},
        {fCheckDCD, "1"},           {fHwFlowCtrl, "0"},         {fLine, "Dialup"},
        {fMode, "Server"},          {fRingCount, "1"},          {fCheckLineTime, "0"}};
    // clang-format on
    ASSERT_EQ(expected.size(), entry.fields.size());
    for (const auto& [field, value] : expected) {
        EXPECT_EQ(entry[field], value) << kModemFieldNames[static_cast<std::size_t>(field)];
    }
}

TEST(NewModemEntry, OrdinalWithoutPortItemIsRefused) {
    EXPECT_THROW(NewModemEntry(3, {1, 2}), std::out_of_range);
    EXPECT_THROW(NewModemEntry(0, {1, 2}), std::out_of_range);
    EXPECT_THROW(NewModemEntry(1, {}), std::out_of_range);
}

// A new or reset entry's name never saves over another modem's section.
struct UnusedNameCase {
    const char* label;
    int from;
    std::vector<std::string> listed;    // names of the list's entries
    std::vector<std::string> sections;  // of the modem file
    int keep;
    std::string name;
};

void PrintTo(const UnusedNameCase& c, std::ostream* os) { *os << c.label; }

class UnusedModemNameTest : public testing::TestWithParam<UnusedNameCase> {};

TEST_P(UnusedModemNameTest, SmallestFreeNumberFromTheOrdinal) {
    const UnusedNameCase& c = GetParam();
    ModemList list;
    for (const std::string& name : c.listed) list.Append(ModemEntry{name, {}});
    EXPECT_EQ(UnusedModemName(c.from, list, c.sections, c.keep), c.name);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, UnusedModemNameTest,
    testing::Values(
        UnusedNameCase{"NothingInTheWay", 3, {"A", "B"}, {"A", "B"}, -1, "Modem 3"},
        // Modem 1 deleted from the list; Modem 2 is still in it.
        UnusedNameCase{"AfterADelete", 2, {"Modem 2"}, {"Modem 1", "Modem 2"}, -1, "Modem 3"},
        UnusedNameCase{"AnUnboundSection", 2, {"A"}, {"A", "Modem 2", "Modem 3"}, -1, "Modem 4"},
        UnusedNameCase{"SectionInOtherCase", 2, {"A"}, {"A", "MODEM 2"}, -1, "Modem 3"},
        UnusedNameCase{"EntryInOtherCase", 2, {"modem 2"}, {}, -1, "Modem 3"},
        UnusedNameCase{"SmallerNumbersAreNotTaken", 3, {"A", "B"}, {"Modem 4"}, -1, "Modem 3"},
        // По умолчанию on the entry that already bears the name keeps it.
        UnusedNameCase{"TheResetEntryKeepsItsName", 2, {"A", "Modem 2"}, {"A", "Modem 2"}, 1, "Modem 2"},
        UnusedNameCase{"TheResetEntryGivesWayToAnother", 2, {"Modem 2", "B"}, {"Modem 2", "B"}, 1, "Modem 3"},
        UnusedNameCase{"ItsOwnSectionInOtherCase", 2, {"A", "modem 2"}, {"A", "modem 2"}, 1, "Modem 2"}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST(MissingOnLoadValue, DiffersFromNewEntryOnlyInFlowControlAndPort) {
    const ModemEntry fresh = NewModemEntry(1, {5});
    for (int field = 0; field < kModemFieldCount; ++field) {
        if (field == fPort || field == fHwFlowCtrl) continue;
        EXPECT_EQ(MissingOnLoadValue(field), fresh[field]) << kModemFieldNames[static_cast<std::size_t>(field)];
    }
    // A file without the key has always been read as software flow control, and
    // without a port as port 1; a new entry takes hardware and its own port item.
    EXPECT_EQ(MissingOnLoadValue(fHwFlowCtrl), "1");
    EXPECT_EQ(fresh[fHwFlowCtrl], "0");
    EXPECT_EQ(MissingOnLoadValue(fPort), "1");
    EXPECT_EQ(fresh[fPort], "5");
    EXPECT_THROW(MissingOnLoadValue(kModemFieldCount), std::out_of_range);
}

// The texts the boxes offer, in their order, are stated values, not derived ones.
TEST(BoxTexts, InListOrder) {
    EXPECT_EQ(kBaudTexts, (std::vector<std::string>{"115200", "76800", "57600", "38400", "19200", "9600", "4800",
                                                    "2400", "1200", "300"}));
    EXPECT_EQ(kLineTexts, (std::vector<std::string>{"Dialup", "Leased", "Manual"}));
    EXPECT_EQ(kModeTexts, (std::vector<std::string>{"Server", "Client", "Dual"}));
}

TEST(ModemFieldNames, AreTheKeysAtTheirPositions) {
    EXPECT_EQ(kModemFieldNames[fDialSuffix], "CmdCheckDialTone");
    EXPECT_EQ(kModemFieldNames[fAnswerCommand], "CmdDialSufix");
    EXPECT_EQ(kModemFieldNames[fDialToneCheck], "CmdAnswer");
    EXPECT_EQ(kModemFieldNames[fHwFlowCtrl], "HwFlowCtrl");
    EXPECT_EQ(kModemFieldNames[fCheckLineTime], "CheckLineTime");
    EXPECT_EQ(static_cast<int>(kModemFieldCount), 18);
}

}  // namespace
