// What the modem check takes from an entry: its port, speed, flow control and
// its own two command strings, never the dial or answer commands.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "config/Conversions.h"
#include "config/ModemCheckSettings.h"
#include "config/ModemDefaults.h"

namespace {

struct FlowCase {
    const char* stored;
    FlowControl flow;
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << '"' << c.stored << '"'; }

class CheckSettingsFlow : public ::testing::TestWithParam<FlowCase> {};

// The stored number picks the item: in this table 0 is hardware, numbers above it are software and
// those below it none, so 5 ends up like 1 and -3 like -1. "$1" is read as the number 1.
TEST_P(CheckSettingsFlow, FollowsTheChosenItemAsTheFormShowsIt) {
    ModemEntry entry = NewModemEntry(1, {1});
    entry[fHwFlowCtrl] = GetParam().stored;
    EXPECT_EQ(CheckSettingsOf(entry).flow, GetParam().flow);
}

INSTANTIATE_TEST_SUITE_P(Stored, CheckSettingsFlow,
                         ::testing::Values(FlowCase{"0", FlowControl::Hardware}, FlowCase{"1", FlowControl::Software},
                                           FlowCase{"5", FlowControl::Software}, FlowCase{"-1", FlowControl::None},
                                           FlowCase{"-3", FlowControl::None}, FlowCase{"$1", FlowControl::Software}));

// The two characters ^M stay in the strings as they are; no carriage return is made of them at
// this stage. The timeout is expected to be the constant, since the test sets nothing for it in
// the entry.
TEST(CheckSettingsOf, TakesThePortSpeedAndTheStringsAsStored) {
    ModemEntry entry = NewModemEntry(1, {1});
    entry[fPort] = "12";
    entry[fBaud] = "9600";
    entry[fCmdInit] = "ATZ^MATX3^M";
    entry[fCmdHangUp] = "ATH0^M";
    const ModemCheckSettings settings = CheckSettingsOf(entry);
    EXPECT_EQ(settings.port, 12);
    EXPECT_EQ(settings.baud, 9600);
    EXPECT_EQ(settings.initString, "ATZ^MATX3^M");
    EXPECT_EQ(settings.hangUpString, "ATH0^M");
    EXPECT_EQ(settings.commandTimeout, kDefaultCommandTimeout);
}

// One trailing blank is enough to fail. A fresh entry for each field leaves a single bad number at
// a time, so the error can only come from that field.
TEST(CheckSettingsOf, NumberThatIsNoIntegerIsTheConversionError) {
    for (const int field : {fPort, fBaud, fHwFlowCtrl}) {
        ModemEntry entry = NewModemEntry(1, {1});
        entry[field] = "12 ";
        EXPECT_THROW(CheckSettingsOf(entry), ConvertError) << kModemFieldNames[static_cast<std::size_t>(field)];
    }
}

}  // namespace
