// The modem check against modems a script plays on a pseudo-terminal: the
// replies real modems give that a software modem does not.
#ifndef _WIN32
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "HolderProcess.h"
#include "PortSeamTest.h"
#include "ScriptedModem.h"
#include "TranscriptLines.h"
#include "port/ModemCheck.h"

namespace {

using namespace std::chrono_literals;
using Answer = ScriptedModem::Answer;
using Piece = ScriptedModem::Piece;
using Script = ScriptedModem::Script;
using Clock = std::chrono::steady_clock;

// The port number that UsePort maps to the scripted device; the tests ask for no other.
constexpr int kPort = 4;
// Keeps the rows that wait for a timeout short. The slow rows of the table are set from it: a
// pause of 600 - 200 = 400 ms must still count as an answer, and one of 600 + 300 = 900 ms must
// not.
constexpr std::chrono::milliseconds kShortTimeout{600};
const std::string kIdentity = "TEST MODEM 1.0";

// What most modems say to a command, verbose (ATV1) or numeric (ATV0).
std::string Reply(const std::string& command, bool numeric) {
    // Only ATI gets a line of text before its result code. In numeric form that gives "TEST MODEM
    // 1.0\r\n0\r", and any other command gets just "0\r", with no line feed after the code.
    const bool identify = command == "ATI";
    if (numeric) return identify ? kIdentity + "\r\n0\r" : "0\r";
    return identify ? "\r\n" + kIdentity + "\r\n\r\nOK\r\n" : "\r\nOK\r\n";
}

// Answers every command as a modem would, echo first when it is on, except
// where `special` has another answer for the command.
struct Modem {
    // The order of these fields matters to the table, which fills them by position: Modem{false,
    // true} would be a modem without echo that answers in digits.
    bool echo = true;
    bool numeric = false;
    // An empty optional means "answer as usual", whereas an Answer without pieces means "say
    // nothing". The default leaves each command to Reply.
    std::function<std::optional<Answer>(const std::string&)> special = [](const std::string&) {
        return std::optional<Answer>{};
    };

    // The lambda holds a copy of the whole Modem, so the script stays valid after a temporary such
    // as Modem{} is gone.
    Script script() const {
        return [*this](const std::string& command) {
            Answer answer = special(command).value_or(Answer{{Piece{0ms, Reply(command, numeric)}}});
            // The echo goes in front of special answers as well, so an answer that spells out its
            // own echo needs `echo` off. It ends in a bare CR: for AT the modem's side gives
            // "AT\r" and then "\r\nOK\r\n".
            if (echo) answer.pieces.insert(answer.pieces.begin(), Piece{0ms, command + "\r"});
            return answer;
        };
    }
};

// A modem whose answer to one command is `answer` (after the echo).
Modem AnswersTo(const std::string& command, Answer answer, bool echo = true) {
    Modem modem;
    modem.echo = echo;
    // Commands are compared whole and without their CR. Any other command gets nullopt, which
    // script() turns into the usual reply.
    modem.special = [command, answer](const std::string& got) {
        return got == command ? std::optional<Answer>(answer) : std::nullopt;
    };
    return modem;
}

Answer Says(std::string bytes, std::chrono::milliseconds pause = 0ms) { return {{Piece{pause, std::move(bytes)}}}; }

// Each byte is a piece of its own, so the check has to join lines across many reads. The reply to
// AT, "AT\r\r\nOK\r\n", is 9 pieces and takes about 18 ms.
Answer ByteByByte(const std::string& bytes) {
    Answer answer;
    for (const char c : bytes) answer.pieces.push_back({2ms, std::string(1, c)});
    return answer;
}

// The echo is part of the slow answer here. With `echo` left on, the command would come twice, the
// first time in one piece.
Modem ByteByByteModem() {
    Modem modem;
    modem.echo = false;
    modem.special = [](const std::string& command) { return ByteByByte(command + "\r" + Reply(command, false)); };
    return modem;
}

// Both parts are needed for silence: an answer without pieces, and no echo, which script() would
// otherwise still send.
Modem SilentModem() {
    Modem modem;
    modem.echo = false;
    modem.special = [](const std::string&) { return Answer{}; };
    return modem;
}

// Each command gets its line ends in another order, with the last return serving ATH. The table
// expects the same lines as from a regular modem, so empty lines must not reach the transcript and
// a split or doubled line end must not alter a result code.
Modem MixedLineEnds() {
    Modem modem;
    modem.special = [](const std::string& command) {
        if (command == "AT") return Says("\n\rOK\n\r");
        if (command == "AT&F") return Says("\rOK\r");
        if (command == "ATI") return Says("\n" + kIdentity + "\n\nOK\n");
        return Says("\r\r\nOK\n\n\r");
    };
    return modem;
}

// One modem, one init string and the full outcome. Rows are filled by position, so a new field
// belongs at the end or in every row.
struct ScriptCase {
    const char* name;
    std::string init;
    Modem modem;
    ModemVerdict verdict;
    ModemCheckStep step;
    // The code that decided the verdict, as the modem spelled it ("OK", "0", "NO CARRIER"); empty
    // when no result code came.
    std::string resultCode;
    std::vector<std::string> received;  // the lines the transcript shows as received, in order
    std::string sent;                   // every byte the modem got
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// What a modem with echo on gives for the init string AT&F^M. Objects in one file are initialised
// in the order they are defined, so this list must stay below kIdentity, which it copies, and
// above the table that copies it.
const std::vector<std::string> kEchoedOk = {"AT", "OK", "AT&F", "OK", "ATI", kIdentity, "OK", "ATH", "OK"};
// The order of a full check: attention, the init string, identification, hang-up. The ^M of the
// init string goes out as a CR byte.
const std::string kAllSent = "AT\rAT&F\rATI\rATH\r";

// clang-format off
const ScriptCase kScriptCases[] = {
    {"VerboseWithEcho", "AT&F^M", Modem{}, ModemVerdict::AnsweredOk, ModemCheckStep::HangUp, "OK", kEchoedOk,
     kAllSent},
    {"EchoOff", "AT&F^M", Modem{false, false}, ModemVerdict::AnsweredOk, ModemCheckStep::HangUp, "OK",
     {"OK", "OK", kIdentity, "OK", "OK"}, kAllSent},
    {"NumericWithEcho", "AT&F^M", Modem{true, true}, ModemVerdict::AnsweredOk, ModemCheckStep::HangUp, "0",
     {"AT", "0", "AT&F", "0", "ATI", kIdentity, "0", "ATH", "0"}, kAllSent},
    {"ErrorToTheInitString", "AT&F^M", AnswersTo("AT&F", Says("\r\nERROR\r\n")), ModemVerdict::AnsweredError,
     ModemCheckStep::Init, "ERROR", {"AT", "OK", "AT&F", "ERROR"}, "AT\rAT&F\r"},
    {"NumericError", "AT&F^M", AnswersTo("AT&F", Says("4\r"), false), ModemVerdict::AnsweredError,
     ModemCheckStep::Init, "4", {"OK", "4"}, "AT\rAT&F\r"},
    {"Silence", "AT&F^M", SilentModem(), ModemVerdict::NoAnswer, ModemCheckStep::Attention, "", {}, "AT\r"},
    {"ByteByByte", "AT&F^M", ByteByByteModem(), ModemVerdict::AnsweredOk, ModemCheckStep::HangUp, "OK", kEchoedOk,
     kAllSent},
    {"NoiseFirst", "AT&F^M", AnswersTo("AT", Says("\x7f\xfe\x01\r\n\xf0OK\r\n"), false), ModemVerdict::AnsweredOk,
     ModemCheckStep::HangUp, "OK", {"\x7f\xfe\x01", "\xf0OK", "OK", kIdentity, "OK", "OK"}, kAllSent},
    {"LineEndsInAnyMix", "AT&F^M", MixedLineEnds(), ModemVerdict::AnsweredOk, ModemCheckStep::HangUp, "OK",
     kEchoedOk, kAllSent},
    {"SlowReplyJustInside", "AT&F^M", AnswersTo("AT&F", Says("\r\nOK\r\n", kShortTimeout - 200ms)),
     ModemVerdict::AnsweredOk, ModemCheckStep::HangUp, "OK", kEchoedOk, kAllSent},
    {"SlowReplyJustOutside", "AT&F^M", AnswersTo("AT&F", Says("\r\nOK\r\n", kShortTimeout + 300ms)),
     ModemVerdict::NoAnswer, ModemCheckStep::Init, "", {"AT", "OK", "AT&F"}, "AT\rAT&F\r"},
    {"HangsUpMidReply", "AT&F^M", AnswersTo("AT&F", Answer{{Piece{0ms, "\r\nER"}}, true}), ModemVerdict::PortFailed,
     ModemCheckStep::Init, "", {"AT", "OK", "AT&F", "ER"}, "AT\rAT&F\r"},
    {"RingBeforeTheReply", "AT&F^M", AnswersTo("AT", Says("\r\nRING\r\n\r\nOK\r\n")), ModemVerdict::AnsweredOk,
     ModemCheckStep::HangUp, "OK", {"AT", "RING", "OK", "AT&F", "OK", "ATI", kIdentity, "OK", "ATH", "OK"},
     kAllSent},
    {"NoCarrierToTheHangUp", "AT&F^M", AnswersTo("ATH", Says("\r\nNO CARRIER\r\n")), ModemVerdict::AnsweredOther,
     ModemCheckStep::HangUp, "NO CARRIER", {"AT", "OK", "AT&F", "OK", "ATI", kIdentity, "OK", "ATH", "NO CARRIER"},
     kAllSent},
    {"TwoCommandsInTheInitString", "AT&F^MATX1^M", Modem{false, false}, ModemVerdict::AnsweredOk,
     ModemCheckStep::HangUp, "OK", {"OK", "OK", "OK", kIdentity, "OK", "OK"}, "AT\rAT&F\rATX1\rATI\rATH\r"},
    {"InitStringWithoutCr", "AT&F", Modem{}, ModemVerdict::NoAnswer, ModemCheckStep::Init, "", {"AT", "OK"},
     "AT\rAT&F"},
    {"EmptyInitString", "", Modem{}, ModemVerdict::AnsweredOk, ModemCheckStep::HangUp, "OK",
     {"AT", "OK", "ATI", kIdentity, "OK", "ATH", "OK"}, "AT\rATI\rATH\r"},
    {"InitStringThatDials", "AT&F^MATDT123^M", Modem{}, ModemVerdict::WouldTakeLine, ModemCheckStep::Init, "", {},
     ""},
    {"InitStringThatAnswers", "ATS0=0A^M", Modem{}, ModemVerdict::WouldTakeLine, ModemCheckStep::Init, "", {}, ""},
};
// clang-format on

class ModemCheckScriptedTest : public PortSeamTest {
protected:
    // The path is captured by value, and any number but kPort gets an empty path. The modem must
    // exist first, since its device is what is mapped.
    void UsePort(const std::filesystem::path& device) {
        places().comDevice = [device](int n) { return n == kPort ? device : std::filesystem::path{}; };
    }

    // The short timeout is the default here; tests that measure the wait itself pass
    // kDefaultCommandTimeout.
    static ModemCheckSettings Settings(std::string init, std::chrono::milliseconds timeout = kShortTimeout) {
        ModemCheckSettings settings;
        settings.port = kPort;
        settings.initString = std::move(init);
        settings.commandTimeout = timeout;
        return settings;
    }
};

class ModemCheckScriptTable : public ModemCheckScriptedTest, public ::testing::WithParamInterface<ScriptCase> {};

// Follows both sides of the talk: what the check reports, and the bytes the modem got. The second
// shows that nothing more is sent after a failed step: when AT&F gets ERROR, the modem has
// "AT\rAT&F\r" and no ATI or ATH.
TEST_P(ModemCheckScriptTable, GivesTheVerdictTheRepliesCallFor) {
    const ScriptCase& c = GetParam();
    ScriptedModem modem(c.modem.script());
    UsePort(modem.device());
    std::vector<TranscriptLine> told;
    const ModemCheckResult result =
        CheckModem(Settings(c.init), places(), [&told](const TranscriptLine& line) { told.push_back(line); });
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_EQ(result.step, c.step);
    EXPECT_EQ(result.resultCode, c.resultCode);
    EXPECT_EQ(ReceivedLines(result), c.received);
    EXPECT_EQ(told, result.transcript);
    std::this_thread::sleep_for(50ms);  // the last bytes reach the modem's side
    // Compared byte for byte, so a missing CR shows. The init string AT&F without ^M must leave
    // "AT\rAT&F" here, and its row expects no answer.
    EXPECT_EQ(modem.received(), c.sent);
}

// The name after the case replaces GoogleTest's index, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Replies, ModemCheckScriptTable, ::testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModemCheckScriptedTest, TranscriptShowsEachCommandSentWithoutItsCrAndTimesInOrder) {
    ScriptedModem modem(Modem{}.script());
    UsePort(modem.device());
    const ModemCheckResult result = CheckModem(Settings("AT&F^MATX1^M"), places());
    std::vector<std::string> sent;
    std::chrono::milliseconds last{0};
    for (const TranscriptLine& line : result.transcript) {
        if (line.direction == TranscriptLine::Direction::Sent) sent.push_back(line.text);
        // Equal times are allowed, since several lines can arrive within the same millisecond.
        EXPECT_GE(line.sinceStart, last) << line.text;
        last = line.sinceStart;
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"AT", "AT&F", "ATX1", "ATI", "ATH"}));
    // `last` now holds the time of the final line, so this bounds the whole talk with a modem that
    // answers at once.
    EXPECT_LT(last, 1000ms);
}

// The silent modem fails the very first command, so exactly one timeout should pass. The lower
// bound catches a check that gives up early, the upper one a check that goes on to a second
// command or is slow to notice.
TEST_F(ModemCheckScriptedTest, NoAnswerComesAfterTheTimeoutAndWithinHalfASecondMore) {
    ScriptedModem modem(SilentModem().script());
    UsePort(modem.device());
    const Clock::time_point start = Clock::now();
    const ModemCheckResult result = CheckModem(Settings("AT&F^M", kDefaultCommandTimeout), places());
    const auto took = Clock::now() - start;
    EXPECT_EQ(result.verdict, ModemVerdict::NoAnswer);
    EXPECT_GE(took, kDefaultCommandTimeout);
    EXPECT_LT(took, kDefaultCommandTimeout + 500ms);
}

TEST_F(ModemCheckScriptedTest, CancellingStopsTheWaitAtOnce) {
    ScriptedModem modem(SilentModem().script());
    UsePort(modem.device());
    std::atomic<bool> cancel{false};
    Clock::time_point raised;
    // `raised` is written before the flag is set, so once the check has seen the flag, this thread
    // can read the time even though the join comes later. The 300 ms let the check get into its
    // wait for an answer.
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        raised = Clock::now();
        cancel = true;
    });
    // The empty braces stand for the line callback, which this test does not need.
    const ModemCheckResult result = CheckModem(Settings("AT&F^M", kDefaultCommandTimeout), places(), {}, &cancel);
    const auto after = Clock::now() - raised;
    canceller.join();
    EXPECT_EQ(result.verdict, ModemVerdict::Cancelled);
    // Measured from the raising of the flag to the check's return, so it also covers giving the
    // port back.
    EXPECT_LT(after, 200ms);
    EXPECT_EQ(ProbeComPort(kPort, places()), ProbeResult::Free);
}

// The flag is up before the call, so even the first AT must stay unsent.
TEST_F(ModemCheckScriptedTest, RaisedBeforeTheStartSendsNothing) {
    ScriptedModem modem(Modem{}.script());
    UsePort(modem.device());
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(CheckModem(Settings("AT&F^M"), places(), {}, &cancel).verdict, ModemVerdict::Cancelled);
    // Gives stray bytes time to arrive; without the pause an empty result could just mean that it
    // was read too soon.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(modem.received(), "");
}

// The line as another program left it: canonical, echoing, 9600 baud, no flow control.
termios LeftSettings(int fd) {
    termios settings{};
    tcgetattr(fd, &settings);
    settings.c_lflag |= ICANON | ECHO;
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    cfsetispeed(&settings, B9600);
    cfsetospeed(&settings, B9600);
    tcsetattr(fd, TCSANOW, &settings);
    // Read back because tcsetattr succeeds when any of the changes could be made. The later
    // comparison then starts from what the device really holds, not from what was asked.
    tcgetattr(fd, &settings);
    return settings;
}

// Compares field by field, because memcmp would also take in padding bytes, which may differ
// between equal settings. The control characters count too, as a check in raw mode may change
// them.
bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetospeed(&a) == cfgetospeed(&b) && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// One line setting to ask for. `speed` is the termios constant that `baud` must turn into, such as
// B9600 for 9600.
struct LineCase {
    const char* name;
    Modem modem;
    long baud;
    FlowControl flow;
    speed_t speed;
    // Set for the row whose modem closes its side in the middle of a reply; the test then leaves
    // out the checks that need a live device.
    bool hangsUp = false;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const LineCase kLineCases[] = {
    {"HardwareFlowAt115200", Modem{}, 115200, FlowControl::Hardware, B115200},
    {"SoftwareFlowAt9600", Modem{}, 9600, FlowControl::Software, B9600},
    {"NoFlowAt300", Modem{}, 300, FlowControl::None, B300},
    {"SilenceAt2400", SilentModem(), 2400, FlowControl::Hardware, B2400},
    {"HangUpMidReply", AnswersTo("AT", Answer{{Piece{0ms, "\r\nO"}}, true}), 57600, FlowControl::Hardware, B57600,
     true},
};
// clang-format on

class ModemCheckLineTable : public ModemCheckScriptedTest, public ::testing::WithParamInterface<LineCase> {};

// The line is as asked while the modem hears the first command, and as it was
// left once the check is over, whatever the modem did; the probe finds it free.
TEST_P(ModemCheckLineTable, SetsTheLineForTheCheckAndPutsItBackAfter) {
    const LineCase& c = GetParam();
    // Filled on the modem's thread when the first command comes in.
    struct Watch {
        // Guards both fields below, which the test's thread and the modem's thread share.
        std::mutex mutex;
        // Filled in late: the script has to be handed over before the device exists, and only then
        // can the device be opened.
        int fd = -1;
        std::optional<termios> during;
    };
    // Shared ownership, because the script and its copies keep using the watch from the modem's
    // thread.
    const auto watch = std::make_shared<Watch>();
    Modem modem = c.modem;
    // A second copy, because `special` of the first is about to be replaced and the new one still
    // has to call the old.
    const Modem plain = c.modem;
    modem.special = [watch, plain](const std::string& command) {
        const std::lock_guard lock(watch->mutex);
        // Only the first command takes the reading; later ones find `during` filled and leave it
        // alone. emplace creates the value that tcgetattr then writes into.
        if (!watch->during) tcgetattr(watch->fd, &watch->during.emplace());
        return plain.special(command);
    };
    ScriptedModem scripted(modem.script());
    // This descriptor stays open for the whole test, so that one and the same device is read
    // before, during and after the check. O_NOCTTY keeps it from becoming the test's controlling
    // terminal.
    const int watcher = open(scripted.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // Has to happen before the check starts, since these are the settings it must put back.
    const termios before = LeftSettings(watcher);
    {
        // Done before CheckModem, so the first command already finds a descriptor to read the
        // settings from.
        const std::lock_guard lock(watch->mutex);
        watch->fd = watcher;
    }
    UsePort(scripted.device());
    ModemCheckSettings settings = Settings("AT&F^M");
    settings.baud = c.baud;
    settings.flow = c.flow;
    CheckModem(settings, places());
    std::optional<termios> during;
    {
        // Copied out under the lock, so the expectations below work on a value the modem's thread
        // cannot touch.
        const std::lock_guard lock(watch->mutex);
        during = watch->during;
    }
    // An ASSERT, because everything below dereferences the value; it is empty if no command ever
    // reached the modem.
    ASSERT_TRUE(during.has_value());
    EXPECT_EQ(cfgetospeed(&*during), c.speed);
    EXPECT_EQ(cfgetispeed(&*during), c.speed);
    // Together with the next line this is 8 data bits, no parity and one stop bit, whatever speed
    // and flow control the row asks for.
    EXPECT_EQ(during->c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(during->c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ((during->c_cflag & CRTSCTS) != 0, c.flow == FlowControl::Hardware);
    // Both bits must be set for software flow control. For the other kinds the line may have one
    // of them, but not both.
    EXPECT_EQ((during->c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.flow == FlowControl::Software);
    // LeftSettings turned both of these on, so finding them off shows that the check itself
    // changed the line.
    EXPECT_EQ(during->c_lflag & (ICANON | ECHO), 0u);
    // flock locks belong to an open file description, so a lock the check still held through its
    // own descriptor would make this one fail. It is released right after, or the probe below
    // would run into it.
    EXPECT_EQ(flock(watcher, LOCK_EX | LOCK_NB), 0) << "the check kept its lock";
    flock(watcher, LOCK_UN);
    // Once the far end has hung up, the slave has no settings left to read.
    if (!c.hangsUp) {
        termios after{};
        ASSERT_EQ(tcgetattr(watcher, &after), 0);
        EXPECT_TRUE(SameSettings(before, after));
        // Starts at 1, so the 0 expected below can only come from the ioctl and shows that
        // exclusive mode is off again.
        int exclusive = 1;
        EXPECT_EQ(ioctl(watcher, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 0);
        EXPECT_EQ(ProbeComPort(kPort, places()), ProbeResult::Free);
    }
    close(watcher);
}

INSTANTIATE_TEST_SUITE_P(Lines, ModemCheckLineTable, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 76800 is not among the speeds of the table above. Only the verdict is checked here, not the
// speed the line ended up with.
TEST_F(ModemCheckScriptedTest, SpeedWithoutItsOwnConstantIsSetAllTheSame) {
    ScriptedModem modem(Modem{}.script());
    UsePort(modem.device());
    ModemCheckSettings settings = Settings("AT&F^M");
    settings.baud = 76800;
    EXPECT_EQ(CheckModem(settings, places()).verdict, ModemVerdict::AnsweredOk);
}

TEST_F(ModemCheckScriptedTest, SpeedOfNothingIsRefusedBeforeTheLineIsTouched) {
    ScriptedModem modem(Modem{}.script());
    UsePort(modem.device());
    ModemCheckSettings settings = Settings("AT&F^M");
    settings.baud = 0;
    EXPECT_EQ(CheckModem(settings, places()).verdict, ModemVerdict::SpeedNotSupported);
    // An empty record shows that the speed is refused before the first AT goes out.
    EXPECT_EQ(modem.received(), "");
}

TEST_F(ModemCheckScriptedTest, PortLockedByAnotherProgramIsBusyWithItsHolder) {
    ScriptedModem modem(Modem{}.script());
    UsePort(modem.device());
    // The lock file names this test's own process, which is sure to be alive, so the lock cannot
    // pass for a stale one and the holder's pid is known. The temporary stream closes at the end
    // of the statement, so the file is complete before the check looks.
    std::ofstream(firstLockDir() / ("LCK.." + modem.device().filename().string())) << getpid() << '\n';
    const ModemCheckResult result = CheckModem(Settings("AT&F^M"), places());
    EXPECT_EQ(result.verdict, ModemVerdict::PortBusy);
    EXPECT_EQ(result.port.state, PortState::Busy);
    // An ASSERT, because the next line dereferences the holder.
    ASSERT_TRUE(result.port.holder.has_value());
    EXPECT_EQ(result.port.holder->pid, getpid());
    EXPECT_EQ(modem.received(), "");
}

TEST_F(ModemCheckScriptedTest, PortHeldExclusivelyIsBusy) {
    ScriptedModem modem(Modem{}.script());
    UsePort(modem.device());
    // The hold is taken in another process and lasts as long as `holder`, which therefore has to
    // outlive the call to CheckModem.
    const HolderProcess holder(modem.device(), [](int fd) { return ioctl(fd, TIOCEXCL) == 0; });
    // Stops the test if the hold was not taken, as the verdict below would then say nothing about
    // exclusive mode.
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(CheckModem(Settings("AT&F^M"), places()).verdict, ModemVerdict::PortBusy);
    EXPECT_EQ(modem.received(), "");
}

// UsePort is left out on purpose here, so no device is mapped to kPort. The verdict and the port's
// state must agree, and with nothing opened there is no transcript.
TEST_F(ModemCheckScriptedTest, PortTheMachineLacksIsMissing) {
    const ModemCheckResult result = CheckModem(Settings("AT&F^M"), places());
    EXPECT_EQ(result.verdict, ModemVerdict::PortMissing);
    EXPECT_EQ(result.port.state, PortState::Missing);
    EXPECT_TRUE(result.transcript.empty());
}

}  // namespace
#endif
