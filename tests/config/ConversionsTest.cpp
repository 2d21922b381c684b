/*
 * Checks how text becomes an integer, a checkbox state or a list index, and which text is turned
 * away. Tables of cases feed parameterized tests, and plain tests cover what a row cannot hold,
 * such as a NUL inside the text or a different item list. The checkbox and flow control tables
 * build on the integer rules of the first one, but part ways on rejected text: it reads as checked
 * for a checkbox and throws ConvertError for flow control. The lookups answer -1 when nothing
 * matches.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/Conversions.h"

namespace {

struct IntCase {
    const char* text;
    // An empty optional means the text must be rejected: no value from TryStrToInt, the default
    // from StrToIntDef and an exception from StrToInt.
    std::optional<int> expected;
};

// GoogleTest finds this overload by the argument's type. The quotes keep leading and trailing
// spaces visible in a failure, where "5 " and "5" would otherwise look alike.
void PrintTo(const IntCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class StrToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ReadsAsThePlatformDoes) {
    const IntCase& c = GetParam();
    EXPECT_EQ(TryStrToInt(c.text), c.expected);
    // No row of the table has the value 4242, so getting it back shows that the default was used
    // and not a parsed number.
    EXPECT_EQ(StrToIntDef(c.text, 4242), c.expected.value_or(4242));
    if (c.expected) {
        EXPECT_EQ(StrToInt(c.text), *c.expected);
    } else {
        // ADD_FAILURE is reached only when StrToInt returns, so a missing exception fails the test
        // as surely as a wrong message does. The message must quote the text unchanged, spaces
        // included.
        try {
            StrToInt(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid integer value");
        }
    }
}

constexpr std::optional<int> kRejected = std::nullopt;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntTest,
    testing::Values(
        IntCase{"0", 0}, IntCase{"5", 5}, IntCase{"+5", 5}, IntCase{"-5", -5}, IntCase{"-0", 0},
        IntCase{"08", 8},                 // a leading 0 is still decimal
        IntCase{"0009", 9}, IntCase{"   42", 42}, IntCase{"  -7", -7},
        IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", -2147483647 - 1},
        IntCase{"00000000002147483647", 2147483647},
        IntCase{"2147483648", kRejected}, IntCase{"-2147483649", kRejected},
        IntCase{"99999999999999999999", kRejected},
        IntCase{"$FF", 255}, IntCase{"$ff", 255}, IntCase{"x1", 1}, IntCase{"X1a", 26},
        IntCase{"0x10", 16}, IntCase{"0XaBc", 0xABC}, IntCase{"  $10", 16},
        IntCase{"0x7FFFFFFF", 2147483647}, IntCase{"0xFFFFFFFF", -1},
        IntCase{"$80000000", -2147483647 - 1},
        IntCase{"0X00000000F", 15},        // leading zeros are not significant digits
        IntCase{"$000000000", 0},
        IntCase{"0x100000000", kRejected},  // nine significant digits
        IntCase{"$", kRejected}, IntCase{"0x", kRejected}, IntCase{"x", kRejected},
        IntCase{"-$5", kRejected}, IntCase{"+0x5", kRejected}, IntCase{"-x5", kRejected},
        IntCase{"$-5", kRejected}, IntCase{"0x 5", kRejected}, IntCase{"$G", kRejected},
        IntCase{"00x5", kRejected}, IntCase{"1e3", kRejected}, IntCase{"12a", kRejected},
        IntCase{"5 ", kRejected}, IntCase{"\t5", kRejected}, IntCase{"5\t", kRejected},
        IntCase{"- 5", kRejected}, IntCase{"+", kRejected}, IntCase{"-", kRejected},
        IntCase{"+-5", kRejected}, IntCase{"", kRejected}, IntCase{"   ", kRejected},
        IntCase{"\xd0\xbf\xd1\x8f\xd1\x82\xd1\x8c", kRejected}, IntCase{"\xef\xbc\x95", kRejected}));
// clang-format on

TEST(StrToInt, TextWithNulIsRejectedWhole) {
    // The literal is split because "\01" would be read as one octal escape. The explicit length of
    // 3 keeps the NUL and the 1 after it; without it the string would end at the NUL and become
    // "5", which is accepted.
    const std::string text(
        "5\0"
        "1",
        3);
    EXPECT_EQ(TryStrToInt(text), std::nullopt);
}

struct CheckCase {
    const char* text;
    bool checked;
};

class CheckFieldTest : public testing::TestWithParam<CheckCase> {};

// The text is read as an integer and the box is checked unless its low byte is zero: 256 is 0x100,
// so it reads as unchecked, while 257 leaves 1 and -1 leaves 0xFF. A plain comparison with zero
// would get 256 and -256 wrong.
TEST_P(CheckFieldTest, LowEightBitsDecide) {
    EXPECT_EQ(ReadCheckField(GetParam().text), GetParam().checked) << "'" << GetParam().text << "'";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CheckFieldTest,
                         testing::Values(CheckCase{"0", false}, CheckCase{"1", true}, CheckCase{"2", true},
                                         CheckCase{"256", false}, CheckCase{"257", true},
                                         CheckCase{"-256", false}, CheckCase{"-1", true},
                                         CheckCase{"$100", false}, CheckCase{"x", true},
                                         CheckCase{"", true}, CheckCase{" 0", false},
                                         CheckCase{"0 ", true}));  // rejected text reads as 1
// clang-format on

TEST(CheckField, WritesOneOrZero) {
    // Writing keeps just the state, so a field that held 2 reads as checked and would be written
    // back as 1.
    EXPECT_EQ(WriteCheckField(true), "1");
    EXPECT_EQ(WriteCheckField(false), "0");
}

struct FlowCase {
    const char* text;
    // Stays within -1 to 1, whatever integer the text holds.
    int index;
};

class FlowControlTest : public testing::TestWithParam<FlowCase> {};

// Integers beyond either end go to the nearest index: 5 becomes 1 and -3 becomes -1. Hexadecimal
// text wraps to a signed value first, so $FFFFFFFF is -1 and gives -1, while 0x7FFFFFFF is large
// and positive and gives 1.
TEST_P(FlowControlTest, ClampsToTheItems) {
    EXPECT_EQ(ReadFlowControl(GetParam().text), GetParam().index) << "'" << GetParam().text << "'";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FlowControlTest,
                         testing::Values(FlowCase{"0", 0}, FlowCase{"1", 1}, FlowCase{"5", 1},
                                         FlowCase{"-1", -1}, FlowCase{"-3", -1}, FlowCase{"$FFFFFFFF", -1},
                                         FlowCase{"0x7FFFFFFF", 1}, FlowCase{"-2147483648", -1}));
// clang-format on

TEST(FlowControl, TextThatIsNoIntegerIsAnError) {
    // Unlike a checkbox, this field has no fallback for unreadable text. A trailing space or a
    // leading tab is enough to make it throw, as in the integer table.
    for (const char* text : {"", "abc", "1 ", "\t0"}) {
        try {
            ReadFlowControl(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

struct FindCase {
    const char* text;
    int index;
};

class FindItemTextTest : public testing::TestWithParam<FindCase> {};

// Dialup stands before Dial on purpose for the lookup: a search by prefix would answer 1 for
// "Dial" instead of 4. The Cyrillic item needs case folding beyond ASCII, and its Ё must still
// differ from Е.
const std::vector<std::string> kItems = {"115200", "Dialup", "Leased", "Линия Ёлка", "Dial", "日本"};

TEST_P(FindItemTextTest, WholeTextWithoutRegardToCase) {
    EXPECT_EQ(FindItemText(kItems, GetParam().text), GetParam().index) << "'" << GetParam().text << "'";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FindItemTextTest,
                         testing::Values(FindCase{"Dialup", 1}, FindCase{"DIALUP", 1}, FindCase{"dialup", 1},
                                         FindCase{"Dial", 4}, FindCase{"Dialu", -1}, FindCase{"Dialup ", -1},
                                         FindCase{" Dialup", -1}, FindCase{"115200", 0},
                                         FindCase{"ЛИНИЯ ёЛКА", 3}, FindCase{"линия ёлка", 3},
                                         FindCase{"Линия Елка", -1}, FindCase{"日本", 5},
                                         FindCase{"", -1}));
// clang-format on

TEST(FindItemText, FirstOfEqualItemsWins) {
    // The two items differ only in case, so both match and the lower index must be returned. The
    // empty list below must give -1 as well.
    EXPECT_EQ(FindItemText({"Server", "SERVER"}, "server"), 0);
    EXPECT_EQ(FindItemText({}, "Server"), -1);
}

struct PortCase {
    const char* value;
    int index;
};

class FindPortItemTest : public testing::TestWithParam<PortCase> {};

// The numbers of the items Com1, Com2 (занят), Com3, Com12 (не существует).
const std::vector<int> kPortNumbers = {1, 2, 3, 12};

// The result is a position in the list, not the port number: "12" gives 3. The value must be
// spelled as the number is written in decimal, so "03" and "+1" find nothing even though the
// integer parser accepts both.
TEST_P(FindPortItemTest, LooksUpTheItemByItsNumber) {
    EXPECT_EQ(FindPortItem(kPortNumbers, GetParam().value), GetParam().index) << "'" << GetParam().value << "'";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FindPortItemTest,
                         testing::Values(PortCase{"1", 0}, PortCase{"3", 2}, PortCase{"12", 3},
                                         PortCase{"2", 1},  // busy: still the modem's port
                                         PortCase{"2 (ЗАНЯТ)", -1}, PortCase{"Com2", -1}, PortCase{"03", -1},
                                         PortCase{"4", -1}, PortCase{"", -1}, PortCase{"1 ", -1},
                                         PortCase{"-1", -1}, PortCase{"+1", -1}));
// clang-format on

TEST(FindPortItem, FirstItemOfTheNumberWins) {
    // Both items numbered 6 match, and the first of them, at index 1, is the answer.
    EXPECT_EQ(FindPortItem({5, 6, 6}, "6"), 1);
    EXPECT_EQ(FindPortItem({}, "1"), -1);
}

}  // namespace
