/*
 * Checks how the list of COM ports is filled and how a port is chosen in it, against a made-up
 * machine. Install turns a map of port numbers into the device look-up in places(), which answers
 * with a busy, free or missing path and records the number asked and the cursor's depth.
 * FillComPortList and SelectComPort then probe those paths, and the tests compare the items, the
 * chosen index and the records. Install has to run before the call that probes, and the records
 * keep growing over a test.
 */
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CountingCursor.h"
#include "PortSeamTest.h"
#include "StandInPorts.h"

// The state's number indexes kStates, so the words must stay in the order of PortState's values.
void PrintTo(const PortItem& item, std::ostream* os) {
    static const char* const kStates[] = {"free", "busy", "no access", "missing"};
    *os << "port " << item.number << ' ' << kStates[static_cast<int>(item.state)];
}

namespace {

using Machine = std::map<int, ProbeResult>;  // ports not named are absent

// Stands in for a machine's serial ports.
class PortListTest : public PortSeamTest {
public:
    // The base class is set up first because StandInPorts is built from this fixture.
    void SetUp() override {
        PortSeamTest::SetUp();
        ports_ = std::make_unique<StandInPorts>(*this);
    }

    // The map is copied into the look-up, since callers pass a temporary that is gone by the time
    // a probe runs. A second Install replaces the machine but clears no records.
    void Install(const Machine& machine) {
        places().comDevice = [this, machine](int n) {
            asked.push_back(n);
            cursorDepths.push_back(cursor.depth);
            const auto port = machine.find(n);
            if (port == machine.end()) return missingPath();
            return port->second == ProbeResult::Busy ? ports_->busy() : ports_->free();
        };
    }

    CountingCursor cursor;
    std::vector<int> asked;         // port numbers the probe looked up, in order
    std::vector<int> cursorDepths;  // the cursor's nesting at each look-up

private:
    std::unique_ptr<StandInPorts> ports_;
};

std::vector<int> AllPorts() {
    std::vector<int> ports;
    for (int n = kFirstComPort; n <= kLastComPort; ++n) ports.push_back(n);
    return ports;
}

const ProbeResult F = ProbeResult::Free;
const ProbeResult B = ProbeResult::Busy;

struct FillCase {
    const char* name;
    Machine machine;
    std::vector<PortItem> expected;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillTest : public PortListTest, public ::testing::WithParamInterface<FillCase> {};

// Ports outside the range never show up: the machine with 0, 2, 10, 32 and 33 lists 2, 10 and 32.
TEST_P(FillTest, ListsFreeAndBusyPortsInOrder) {
    Install(GetParam().machine);
    // Starts with old items and a chosen index, so the test passes only if the fill discards both.
    PortList list{{{9, PortState::Missing}, {2, PortState::Free}}, 1};

    FillComPortList(list, places(), cursor.Notice());

    EXPECT_EQ(list.items, GetParam().expected);
    // -1 means that no item is chosen.
    EXPECT_EQ(list.chosen, -1);
    // Every port in the range is looked up exactly once, in rising order, also those the machine
    // lacks.
    EXPECT_EQ(asked, AllPorts());
}

std::vector<PortItem> AllFree() {
    std::vector<PortItem> items;
    for (int n : AllPorts()) items.push_back({n, PortState::Free});
    return items;
}

Machine AllFreeMachine() {
    Machine machine;
    for (int n : AllPorts()) machine[n] = F;
    return machine;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Machines, FillTest,
    ::testing::Values(FillCase{"FirstFreeThirdBusy", {{1, F}, {3, B}}, {{1, PortState::Free}, {3, PortState::Busy}}},
                      FillCase{"NoPorts", {}, {}},
                      FillCase{"TwoDigitNumbersAndTheEnds",
                               {{2, F}, {10, B}, {32, F}, {33, F}, {0, F}},
                               {{2, PortState::Free}, {10, PortState::Busy}, {32, PortState::Free}}},
                      FillCase{"EveryPortFree", AllFreeMachine(), AllFree()}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(PortListTest, FillProbesAgainAtEachCall) {
    // Port 1 turns busy and port 2 appears between the two fills, so a result kept from the first
    // would show.
    PortList list;
    Install({{1, F}});
    FillComPortList(list, places());
    Install({{1, B}, {2, F}});
    FillComPortList(list, places());
    EXPECT_EQ(list.items, (std::vector<PortItem>{{1, PortState::Busy}, {2, PortState::Free}}));
}

// The selections run in order on one list. The last field is an index into the items, not a port
// number: choosing port 3 among ports 1 and 3 gives 1.
struct SelectCase {
    const char* name;
    Machine machine;
    std::vector<int> selections;
    std::vector<PortItem> expected;
    int chosen;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class SelectTest : public PortListTest, public ::testing::WithParamInterface<SelectCase> {};

// A port that isn't listed is put in at its place by number, marked missing, and the next
// selection removes that mark. After 2 and then 4 on ports 1 and 3, the mark for 2 is gone and 4
// stands last, at index 2.
TEST_P(SelectTest, ChoosesThePortAndMarksAMissingOne) {
    Install(GetParam().machine);
    PortList list;
    for (int n : GetParam().selections) SelectComPort(n, list, places(), cursor.Notice());

    EXPECT_EQ(list.items, GetParam().expected);
    EXPECT_EQ(list.chosen, GetParam().chosen);
    // The list starts empty, so the first selection fills it. That holds on a machine without
    // ports too: after 5 is selected the list contains its mark, and selecting 2 probes nothing.
    EXPECT_EQ(asked, AllPorts()) << "only the first selection may fill the list";
}

const PortItem kCom1{1, PortState::Free};
const PortItem kCom3Busy{3, PortState::Busy};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Selections, SelectTest,
    ::testing::Values(
        SelectCase{"ExistingPortInsertsNothing", {{1, F}, {3, B}}, {1}, {kCom1, kCom3Busy}, 0},
        SelectCase{"BusyPortIsChosenAsItIs", {{1, F}, {3, B}}, {3}, {kCom1, kCom3Busy}, 1},
        SelectCase{"MissingPortGoesBetween",
                   {{1, F}, {3, B}},
                   {2},
                   {kCom1, {2, PortState::Missing}, kCom3Busy},
                   1},
        SelectCase{"NextMissingPortReplacesTheMark",
                   {{1, F}, {3, B}},
                   {2, 4},
                   {kCom1, kCom3Busy, {4, PortState::Missing}},
                   2},
        SelectCase{"ExistingPortDropsTheMark", {{1, F}, {3, B}}, {2, 1}, {kCom1, kCom3Busy}, 0},
        SelectCase{"SameMissingPortTwiceKeepsOneMark",
                   {{1, F}, {3, B}},
                   {2, 2},
                   {kCom1, {2, PortState::Missing}, kCom3Busy},
                   1},
        SelectCase{"MissingPortBeforeTheFirst",
                   {{3, F}, {5, F}},
                   {1},
                   {{1, PortState::Missing}, {3, PortState::Free}, {5, PortState::Free}},
                   0},
        SelectCase{"NoPortsAtAll", {}, {1}, {{1, PortState::Missing}}, 0},
        SelectCase{"NoPortsTheMarkMoves", {}, {5, 2}, {{2, PortState::Missing}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(PortListTest, SelectLeavesAFilledListUnprobed) {
    Install({{1, F}, {7, F}});
    PortList list{{kCom1, {5, PortState::Missing}, {7, PortState::Free}}, 1};

    SelectComPort(7, list, places(), cursor.Notice());

    // Dropping the mark for port 5 moves port 7 from index 2 to 1. The chosen index was 1 before
    // as well, but then it meant port 5.
    EXPECT_EQ(list.items, (std::vector<PortItem>{kCom1, {7, PortState::Free}}));
    EXPECT_EQ(list.chosen, 1);
    // A list that has items is taken as it is, so no port is looked up and the busy cursor is not
    // shown.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(cursor.starts, 0);
}

// No machine is installed because the filled list needs no probe. Both marks go, not just the
// chosen one, and port 3 moves from index 1 to 0.
TEST_F(PortListTest, SelectDropsEveryMarkedItem) {
    PortList list{{{2, PortState::Missing}, kCom3Busy, {6, PortState::Missing}}, 0};

    SelectComPort(3, list, places());

    EXPECT_EQ(list.items, (std::vector<PortItem>{kCom3Busy}));
    EXPECT_EQ(list.chosen, 0);
}

TEST_F(PortListTest, ProbesRunUnderOneBusyCursor) {
    Install({{1, F}});
    PortList list;
    SelectComPort(1, list, places(), cursor.Notice());

    EXPECT_EQ(cursor.starts, 1);
    EXPECT_EQ(cursor.stops, 1);
    // One entry per port, each at depth 1: the cursor is already up at the first look-up and isn't
    // started again for each port.
    EXPECT_EQ(cursorDepths, std::vector<int>(kLastComPort, 1));
}

class ThrowingProbeTest : public PortListTest, public ::testing::WithParamInterface<int> {};

// The parameter is the port whose look-up throws. The exception must reach the caller, and the
// cursor must still be stopped once for each start.
TEST_P(ThrowingProbeTest, StopsTheBusyCursorWhenAProbeThrows) {
    const int failing = GetParam();
    places().comDevice = [&](int n) -> std::filesystem::path {
        if (n == failing) throw std::runtime_error("mapping failed");
        return missingPath();
    };
    PortList list;

    EXPECT_THROW(FillComPortList(list, places(), cursor.Notice()), std::runtime_error);
    EXPECT_EQ(cursor.starts, 1);
    EXPECT_EQ(cursor.stops, 1);

    // The failed fill left no items, so selecting on the same list probes again and throws again.
    // The counts go from 1 to 2.
    EXPECT_THROW(SelectComPort(1, list, places(), cursor.Notice()), std::runtime_error);
    EXPECT_EQ(cursor.starts, 2);
    EXPECT_EQ(cursor.stops, 2);
}

// The first port, one in the middle and the last, so the exception comes before, during and at the
// end of the pass.
INSTANTIATE_TEST_SUITE_P(FailingPorts, ThrowingProbeTest, ::testing::Values(1, 17, 32));

}  // namespace
