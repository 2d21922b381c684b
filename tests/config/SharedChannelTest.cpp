/*
 * Checks how FindSharedChannels groups list entries whose ports name one section, and how
 * SaveModems acts on such groups. The first table compares the groups alone, with no folder
 * involved. The second runs a save in a scratch folder with a callback that records the question
 * and gives a fixed answer, then compares the files' bytes with what they held before. OnPorts
 * builds the lists throughout, so a case needs only its ports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFolder.h"
#include "config/ModemConfig.h"
#include "config/ModemDefaults.h"
#include "config/SharedChannel.h"
#include "ini/IniError.h"

namespace fs = std::filesystem;

namespace {

// Entry i takes port i and the name M0, M1 and so on, so the positions in a group can be read
// straight off the case's ports.
ModemList OnPorts(const std::vector<std::string>& ports) {
    ModemList list;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        ModemEntry entry = NewModemEntry(1, {1});
        entry.name = "M" + std::to_string(i);
        entry[fPort] = ports[i];
        list.Append(entry);
    }
    return list;
}

struct SharedCase {
    const char* label;
    std::vector<std::string> ports;  // of the entries, in list order
    std::vector<SharedChannel> groups;
};

void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.label; }

class SharedChannelTest : public testing::TestWithParam<SharedCase> {};

TEST_P(SharedChannelTest, GroupsTheEntriesOfOneChannelSection) {
    const std::vector<SharedChannel> found = FindSharedChannels(OnPorts(GetParam().ports));
    // Stops here on a mismatch, since the loop indexes the expected groups by the number found.
    ASSERT_EQ(found.size(), GetParam().groups.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].port, GetParam().groups[i].port) << i;
        EXPECT_EQ(found[i].positions, GetParam().groups[i].positions) << i;
    }
}

// TrailingBlankIsTheSameSection expects the port as the later entry spells it, "1 " and not "1".
INSTANTIATE_TEST_SUITE_P(
    Table, SharedChannelTest,
    testing::Values(SharedCase{"AllApart", {"1", "2", "3"}, {}},
                    SharedCase{"OnePair", {"1", "2", "1"}, {{"1", {0, 2}}}},
                    SharedCase{"ThreeOnOne", {"4", "4", "4"}, {{"4", {0, 1, 2}}}},
                    SharedCase{"TwoPairsInOrderOfTheirFirst", {"2", "1", "1", "2"}, {{"2", {0, 3}}, {"1", {1, 2}}}},
                    // The files trim section names and compare them without case.
                    SharedCase{"TrailingBlankIsTheSameSection", {"1", "1 "}, {{"1 ", {0, 1}}}},
                    // "01" names the section Channels\Com01, another than Channels\Com1.
                    SharedCase{"LeadingZeroIsAnotherSection", {"1", "01"}, {}},
                    SharedCase{"EmptyPorts", {"", ""}, {{"", {0, 1}}}}),
    [](const auto& info) { return std::string(info.param.label); });

// The save asks before it writes anything, and only when a channel is shared.
struct QuestionCase {
    const char* label;
    std::vector<std::string> ports;
    // What the callback returns. NoneShared has false here and still expects a write: without a
    // question the answer plays no part.
    bool answer;
    bool asked;
    bool written;
};

void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.label; }

class SharedChannelQuestionTest : public testing::TestWithParam<QuestionCase> {};

TEST_P(SharedChannelQuestionTest, NoWritesNothingYesSavesAll) {
    const QuestionCase& c = GetParam();
    TestFolder folder;
    // Both files hold known bytes beforehand, so that a cancelled save can be held to leaving them
    // as they were.
    WriteBytes(folder.Path() / "Modems.ini", CrlfLines({"[Old]", "Port=1"}));
    WriteBytes(folder.Path() / "OrvekS.ini", CrlfLines({"[Server]", "Name=Orvek"}));
    ModemList list = OnPorts(c.ports);
    list.Select(1);
    std::vector<SharedChannel> asked;
    int questions = 0;
    FolderSnapshot none;
    const bool saved = SaveModems(list, folder.Path(), none, [&](const std::vector<SharedChannel>& shared) {
        ++questions;
        asked = shared;
        return c.answer;
    });
    EXPECT_EQ(questions, c.asked ? 1 : 0);
    // Two entries on one port make one group; without a question the vector stays empty.
    EXPECT_EQ(asked.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(saved, c.written);
    // ReadBytes gives nullopt for a file it cannot open, which differs from the old bytes too, so
    // the cancelled case also needs both files still there.
    EXPECT_EQ(ReadBytes(folder.Path() / "Modems.ini") != CrlfLines({"[Old]", "Port=1"}), c.written);
    EXPECT_EQ(ReadBytes(folder.Path() / "OrvekS.ini") != CrlfLines({"[Server]", "Name=Orvek"}), c.written);
    EXPECT_EQ(list.SelectedIndex(), 1);  // the selection is the window's
}

INSTANTIATE_TEST_SUITE_P(Table, SharedChannelQuestionTest,
                         testing::Values(QuestionCase{"SharedAndCancelled", {"1", "1"}, false, true, false},
                                         QuestionCase{"SharedAndConfirmed", {"1", "1"}, true, true, true},
                                         QuestionCase{"NoneShared", {"1", "2"}, false, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A refusal comes before the question: nobody is asked about a save that cannot be.
TEST(SharedChannelQuestion, RefusedListIsNotAsked) {
    TestFolder folder;
    ModemList list = OnPorts({"1", "1"});
    // The line feed inside the value is what makes the save throw; the shared port alone would
    // only raise the question.
    list.SetField(1, fCmdInit, "AT\nZ");
    int questions = 0;
    FolderSnapshot none;
    EXPECT_THROW(SaveModems(list, folder.Path(), none,
                            [&](const std::vector<SharedChannel>&) {
                                ++questions;
                                return true;
                            }),
                 IniError);
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

}  // namespace
