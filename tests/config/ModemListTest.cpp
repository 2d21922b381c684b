/*
 * Checks that a ModemList keeps its entries in order and its selection on the right entry as
 * entries are appended, replaced and removed. Named derives the port text from the name, and
 * ListOf appends such entries in argument order, so a test can tell by content which entry sits
 * where. Each test builds its own list, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "config/ModemList.h"

namespace {

ModemEntry Named(const std::string& name) {
    ModemEntry entry;
    entry.name = name;
    entry[fPort] = name + "-port";
    return entry;
}

ModemList ListOf(std::initializer_list<const char*> names) {
    ModemList list;
    for (const char* name : names) list.Append(Named(name));
    return list;
}

TEST(ModemList, StartsEmptyWithNothingSelected) {
    ModemList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.SelectedIndex(), -1);
    EXPECT_EQ(list.Selected(), nullptr);
}

TEST(ModemList, AppendKeepsOrderAndReturnsPosition) {
    ModemList list;
    EXPECT_EQ(list.Append(Named("A")), 0);
    EXPECT_EQ(list.Append(Named("B")), 1);
    EXPECT_EQ(list.Append(Named("A")), 2);  // names need not be unique
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Name(0), "A");
    EXPECT_EQ(list.Name(1), "B");
    EXPECT_EQ(list.Field(1, fPort), "B-port");
    EXPECT_EQ(list.SelectedIndex(), -1);  // appending selects nothing
}

TEST(ModemList, SelectOutsideTheListClearsTheSelection) {
    ModemList list = ListOf({"A", "B"});
    list.Select(1);
    EXPECT_EQ(list.SelectedIndex(), 1);
    ASSERT_NE(list.Selected(), nullptr);
    EXPECT_EQ(list.Selected()->name, "B");
    for (int outside : {2, -1, -5, 100}) {
        // Selecting 1 again gives each pass a live selection to clear; otherwise later passes
        // would start at -1 and prove nothing.
        list.Select(1);
        list.Select(outside);
        EXPECT_EQ(list.SelectedIndex(), -1) << outside;
        EXPECT_EQ(list.Selected(), nullptr);
    }
}

// Both selection values are positions, with -1 for none; remaining joins the names left, in list
// order.
struct RemoveCase {
    int selected;
    int removed;
    int selectedAfter;
    const char* remaining;
};

class ModemListRemoveTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(ModemListRemoveTest, SelectionFollowsItsEntry) {
    const RemoveCase& c = GetParam();
    ModemList list = ListOf({"A", "B", "C"});
    list.Select(c.selected);
    list.Remove(c.removed);
    std::string names;
    for (const ModemEntry& entry : list) names += entry.name;
    EXPECT_EQ(names, c.remaining);
    EXPECT_EQ(list.SelectedIndex(), c.selectedAfter);
}

// With C selected at 2, removing position 0 leaves "BC", so the selection moves to 1 and still
// means C. Removing a later entry leaves it alone, removing the selected one clears it, and -1
// must not drop to -2.
INSTANTIATE_TEST_SUITE_P(Table, ModemListRemoveTest,
                         testing::Values(RemoveCase{1, 1, -1, "AC"}, RemoveCase{2, 0, 1, "BC"},
                                         RemoveCase{0, 2, 0, "AB"}, RemoveCase{-1, 0, -1, "BC"},
                                         RemoveCase{2, 2, -1, "AB"}));

TEST(ModemList, NameAndFieldsAreReplacedInPlace) {
    ModemList list = ListOf({"A", "B"});
    list.Select(1);
    list.SetName(1, "");
    list.SetField(1, fCheckLineTime, "7");
    EXPECT_EQ(list.Selected()->name, "");
    EXPECT_EQ(list.At(1)[fCheckLineTime], "7");
    // The neighbouring entry must be untouched by the writes to position 1.
    EXPECT_EQ(list.At(0), Named("A"));
}

TEST(ModemList, PositionsOutsideTheListAreRefused) {
    ModemList list = ListOf({"A"});
    EXPECT_THROW(list.At(1), std::out_of_range);
    EXPECT_THROW(list.At(-1), std::out_of_range);
    EXPECT_THROW(list.Remove(1), std::out_of_range);
    // Position 0 exists, so the field number, one past the last, causes this throw.
    EXPECT_THROW(list.SetField(0, kModemFieldCount, "x"), std::out_of_range);
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
