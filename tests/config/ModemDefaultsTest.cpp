#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "config/ModemDefaults.h"

namespace {

TEST(NewModemEntry, TakesNameFromOrdinalAndPortFromThatItem) {
    const ModemEntry entry = NewModemEntry(3, {1, 4, 7, 9});
    EXPECT_EQ(entry.name, "Modem 3");
    EXPECT_EQ(entry[fPort], "7");
}

TEST(NewModemEntry, HoldsTheNewEntryValues) {
    const ModemEntry entry = NewModemEntry(1, {2});
    const std::vector<std::string> expected = {
        "2",     "115200", "AT&F^M", "ATH^M", "AT&L1^M", "ATX1^M", "ATDP",   "^M", "ATA^M",
        "ATDP1^M", "60",   "1",      "1",     "0",       "Dialup", "Server", "1",  "0"};
    ASSERT_EQ(expected.size(), entry.fields.size());
    for (int field = 0; field < kModemFieldCount; ++field) {
        EXPECT_EQ(entry[field], expected[static_cast<std::size_t>(field)]) << kModemFieldNames[static_cast<std::size_t>(field)];
    }
}

TEST(NewModemEntry, OrdinalWithoutPortItemIsRefused) {
    EXPECT_THROW(NewModemEntry(3, {1, 2}), std::out_of_range);
    EXPECT_THROW(NewModemEntry(0, {1, 2}), std::out_of_range);
    EXPECT_THROW(NewModemEntry(1, {}), std::out_of_range);
}

TEST(MissingOnLoadValue, DiffersFromNewEntryOnlyInFlowControlAndPort) {
    const std::vector<std::string> expected = {
        "1",     "115200", "AT&F^M", "ATH^M", "AT&L1^M", "ATX1^M", "ATDP",   "^M", "ATA^M",
        "ATDP1^M", "60",   "1",      "1",     "1",       "Dialup", "Server", "1",  "0"};
    for (int field = 0; field < kModemFieldCount; ++field) {
        EXPECT_EQ(MissingOnLoadValue(field), expected[static_cast<std::size_t>(field)]) << kModemFieldNames[static_cast<std::size_t>(field)];
    }
    EXPECT_THROW(MissingOnLoadValue(kModemFieldCount), std::out_of_range);
}

TEST(BoxTexts, InListOrder) {
    EXPECT_EQ(kBaudTexts, (std::vector<std::string>{"115200", "76800", "57600", "38400", "19200", "9600", "4800",
                                                    "2400", "1200", "300"}));
    EXPECT_EQ(kLineTexts, (std::vector<std::string>{"Dialup", "Leased", "Manual"}));
    EXPECT_EQ(kModeTexts, (std::vector<std::string>{"Server", "Client", "Dual"}));
}

TEST(ModemFieldNames, AreTheKeysAtTheirPositions) {
    EXPECT_EQ(kModemFieldNames[fCmdCheckDialTone], "CmdCheckDialTone");
    EXPECT_EQ(kModemFieldNames[fCmdDialSufix], "CmdDialSufix");
    EXPECT_EQ(kModemFieldNames[fCmdAnswer], "CmdAnswer");
    EXPECT_EQ(kModemFieldNames[fHwFlowCtrl], "HwFlowCtrl");
    EXPECT_EQ(kModemFieldNames[fCheckLineTime], "CheckLineTime");
    EXPECT_EQ(static_cast<int>(kModemFieldCount), 18);
}

}  // namespace
