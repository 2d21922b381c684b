// The modem check against a modem nobody here wrote: Debian's iaxmodem.
#ifndef _WIN32
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IaxModem.h"
#include "IaxmodemAnswer.h"
#include "PortSeamTest.h"
#include "TranscriptLines.h"
#include "port/ModemCheck.h"

namespace {

using namespace std::chrono_literals;

constexpr int kPort = 5;

// Runs one iaxmodem per test and maps kPort to its device; any other number gets an empty path.
class ModemCheckIaxmodemTest : public PortSeamTest {
protected:
    void SetUp() override {
        PortSeamTest::SetUp();
        // The skip returns from SetUp before modem_ is filled. TearDown still runs then, and
        // resetting an empty pointer does nothing.
        if (!IaxModem::Installed()) GTEST_SKIP() << "iaxmodem is not installed (scripts/install-deps.sh base)";
        modem_ = std::make_unique<IaxModem>(scratch(), scratch() / "ttyIAX");
        const std::filesystem::path device = modem_->device();
        places().comDevice = [device](int n) { return n == kPort ? device : std::filesystem::path{}; };
    }
    void TearDown() override {
        // The modem's files lie under scratch(), so its process is ended before the base fixture
        // tears down.
        modem_.reset();
        PortSeamTest::TearDown();
    }

    // The command timeout is left at the default of ModemCheckSettings.
    static ModemCheckSettings Settings(std::string init) {
        ModemCheckSettings settings;
        settings.port = kPort;
        settings.initString = std::move(init);
        return settings;
    }

private:
    std::unique_ptr<IaxModem> modem_;
};

TEST_F(ModemCheckIaxmodemTest, NewEntryAnswersOkToEveryCommandWithinASecond) {
    const ModemCheckResult result = CheckModem(Settings("AT&F^M"), places());
    ExpectIaxmodemAnsweredNewEntry(result, kPort, places());
}

// One init string and what should come of it. `received` includes the echoed commands, so it is
// shorter once the string turns echo off: ATE0 itself is still echoed, while ATI and ATH are not.
struct IaxCase {
    const char* name;
    const char* init;
    ModemVerdict verdict;
    ModemCheckStep step;
    std::vector<std::string> received;
};

// GoogleTest calls this to print a parameter, which keeps failure messages to the case's name.
void PrintTo(const IaxCase& c, std::ostream* os) { *os << c.name; }

class ModemCheckIaxmodemTable : public ModemCheckIaxmodemTest, public ::testing::WithParamInterface<IaxCase> {};

// `step` tells where the check ended. For AT&F^MATX9^M the modem accepts AT&F and answers ERROR to
// ATX9, so the step is Init and neither ATI nor ATH shows up in the received lines. A full run
// ends at HangUp.
TEST_P(ModemCheckIaxmodemTable, AnswersAsTheModemDoes) {
    const IaxCase& c = GetParam();
    const ModemCheckResult result = CheckModem(Settings(c.init), places());
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_EQ(result.step, c.step);
    EXPECT_EQ(ReceivedLines(result), c.received);
    // Holds for every row, including those that stop early: the check must let go of the port
    // whatever the verdict.
    EXPECT_EQ(ProbeComPort(kPort, places()), ProbeResult::Free);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    InitStrings, ModemCheckIaxmodemTable,
    ::testing::Values(
        IaxCase{"TheServersCommands", "AT&F^MATX1^MAT&L1^M", ModemVerdict::AnsweredOk, ModemCheckStep::HangUp,
                {"AT", "OK", "AT&F", "OK", "ATX1", "OK", "AT&L1", "OK", "ATI", "spandsp", "OK", "ATH", "OK"}},
        IaxCase{"EchoOff", "ATE0^M", ModemVerdict::AnsweredOk, ModemCheckStep::HangUp,
                {"AT", "OK", "ATE0", "OK", "spandsp", "OK", "OK"}},
        IaxCase{"NumericResults", "ATV0^M", ModemVerdict::AnsweredOk, ModemCheckStep::HangUp,
                {"AT", "OK", "ATV0", "0", "ATI", "spandsp", "0", "ATH", "0"}},
        IaxCase{"RejectedCommand", "AT&F^MATX9^M", ModemVerdict::AnsweredError, ModemCheckStep::Init,
                {"AT", "OK", "AT&F", "OK", "ATX9", "ERROR"}},
        // The default dial-tone check dials: the check sends nothing then.
        IaxCase{"DialToneCheckCommand", "ATDP1^M", ModemVerdict::WouldTakeLine, ModemCheckStep::Init, {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
#endif
