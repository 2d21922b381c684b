// Reading what a modem sends back and what a stored command string sends.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "port/CaretCommands.h"
#include "port/LineTaking.h"
#include "port/ReplyLines.h"
#include "port/ResultCode.h"

namespace {

// One reply line and the class it must get. The rows below give a code both as a word and as its
// digit form, such as "ERROR" and "4", because a modem may be set to send either.
struct CodeCase {
    const char* line;
    ResultCode expected;
};

// gtest finds this printer by argument-dependent lookup, so it has to stay in the namespace of
// CodeCase. The quotes make the blanks in " ERROR " visible in a failure message.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class ResultCodeTable : public ::testing::TestWithParam<CodeCase> {};

// The code must be the whole text of the line, in capitals: "OKAY", "NOT OK", "40" and "ok" are
// not final. Unprintable bytes before it and blanks around it are tolerated, and CONNECT may be
// followed by a blank and more text, while "CONNECTED" is no code.
TEST_P(ResultCodeTable, TellsFinalCodesFromEverythingElse) {
    EXPECT_EQ(ResultCodeOf(GetParam().line), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, ResultCodeTable,
                         ::testing::Values(CodeCase{"OK", ResultCode::Ok}, CodeCase{"0", ResultCode::Ok},
                                           CodeCase{"ERROR", ResultCode::Error}, CodeCase{"4", ResultCode::Error},
                                           CodeCase{"CONNECT", ResultCode::Other},
                                           CodeCase{"CONNECT 33600/ARQ", ResultCode::Other},
                                           CodeCase{"1", ResultCode::Other},
                                           CodeCase{"NO CARRIER", ResultCode::Other},
                                           CodeCase{"3", ResultCode::Other},
                                           CodeCase{"NO DIALTONE", ResultCode::Other},
                                           CodeCase{"6", ResultCode::Other}, CodeCase{"BUSY", ResultCode::Other},
                                           CodeCase{"7", ResultCode::Other},
                                           CodeCase{"NO ANSWER", ResultCode::Other},
                                           CodeCase{"8", ResultCode::Other},
                                           // Unasked: a ring ends no command.
                                           CodeCase{"RING", ResultCode::NotFinal},
                                           CodeCase{"2", ResultCode::NotFinal},
                                           // Line noise before the code, blanks around it.
                                           CodeCase{"\xfe\x11OK", ResultCode::Ok},
                                           CodeCase{" ERROR ", ResultCode::Error},
                                           // Echo and information text.
                                           CodeCase{"AT&F", ResultCode::NotFinal},
                                           CodeCase{"ATE0V0", ResultCode::NotFinal},
                                           CodeCase{"spandsp", ResultCode::NotFinal},
                                           CodeCase{"OKAY", ResultCode::NotFinal},
                                           CodeCase{"ok", ResultCode::NotFinal},
                                           CodeCase{"NOT OK", ResultCode::NotFinal},
                                           CodeCase{"CONNECTED", ResultCode::NotFinal},
                                           CodeCase{"40", ResultCode::NotFinal},
                                           CodeCase{"56000", ResultCode::NotFinal}));
// clang-format on

TEST(ReplyLines, EveryRunOfCrAndLfEndsOneLineWhateverTheReadsAre) {
    // 28 bytes that mix CR, LF, doubled CR and LF before CR. The run at the start must give no
    // empty line, and "0" is ended by a single CR.
    const std::string reply = "\r\nATI\r\r\nspandsp\n\rx\r\r\n\n\rOK\n0\r";
    const std::vector<std::string> expected = {"ATI", "spandsp", "x", "OK", "0"};
    // Runs from one byte per read up to the whole reply in one read. With pieces of 3 the reads
    // are "\r\nA", "TI\r", "\r\ns" and so on: the run after ATI is cut in two, and its second half
    // must not end another line.
    for (std::size_t piece = 1; piece <= reply.size(); ++piece) {
        // A new object for each piece size, since ReplyLines carries an unfinished line from one
        // Add to the next.
        ReplyLines lines;
        std::vector<std::string> got;
        for (std::size_t at = 0; at < reply.size(); at += piece) {
            // Add returns just the lines this piece completed, possibly none. substr shortens the
            // last piece when fewer bytes remain: with pieces of 3 it starts at 27 and holds one
            // byte.
            for (std::string& line : lines.Add(std::string_view(reply).substr(at, piece))) got.push_back(line);
        }
        EXPECT_EQ(got, expected) << "pieces of " << piece;
        // The reply ends in CR, so no text may be left waiting.
        EXPECT_EQ(lines.TakeUnfinished(), "");
    }
}

TEST(ReplyLines, KeepsAnUnfinishedLineUntilTakenOrEnded) {
    ReplyLines lines;
    // The leading CR LF ends nothing, and "O" is held back until the next Add brings "K\r", which
    // together give "OK".
    EXPECT_TRUE(lines.Add("\r\nO").empty());
    EXPECT_EQ(lines.Add("K\r"), std::vector<std::string>{"OK"});
    EXPECT_TRUE(lines.Add("ER").empty());
    // Taking the rest also clears it, which is why the second call returns an empty string.
    EXPECT_EQ(lines.TakeUnfinished(), "ER");
    EXPECT_EQ(lines.TakeUnfinished(), "");
}

// A stored string and the pieces it is sent as. A piece ended by ^M carries its CR; trailing text
// without ^M is still sent, but with no CR.
struct CaretCase {
    const char* stored;
    std::vector<std::string> commands;
};

void PrintTo(const CaretCase& c, std::ostream* os) { *os << '"' << c.stored << '"'; }

class CaretCommandsTable : public ::testing::TestWithParam<CaretCase> {};

// Each ^M closes the current piece, and an empty piece is dropped: "AT&F^M^MATZ^M" gives two
// commands, not three. In "AT^^M" the first caret is text and the second belongs to ^M, so the
// result is "AT^\r".
TEST_P(CaretCommandsTable, SendsEveryCaretMAsCrEndingACommand) {
    EXPECT_EQ(CaretCommands(GetParam().stored), GetParam().commands);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Stored, CaretCommandsTable,
                         ::testing::Values(CaretCase{"AT&F^M", {"AT&F\r"}}, CaretCase{"ATH^M", {"ATH\r"}},
                                           CaretCase{"AT&F^MATX1^M", {"AT&F\r", "ATX1\r"}},
                                           CaretCase{"AT&F^M^MATZ^M", {"AT&F\r", "ATZ\r"}},
                                           CaretCase{"AT&F", {"AT&F"}}, CaretCase{"AT&F^MATZ", {"AT&F\r", "ATZ"}},
                                           CaretCase{"", {}}, CaretCase{"^M", {}},
                                           // Only a caret and a capital M: "^m" and a lone caret are text.
                                           CaretCase{"AT^m", {"AT^m"}}, CaretCase{"AT^^M", {"AT^\r"}},
                                           CaretCase{"AT S7=^M", {"AT S7=\r"}}));
// clang-format on

struct TakingCase {
    // The command as it goes to the modem, with its CR where it has one.
    const char* command;
    bool takes;
};

void PrintTo(const TakingCase& c, std::ostream* os) { *os << '"' << c.command << '"'; }

class TakesTheLineTable : public ::testing::TestWithParam<TakingCase> {};

// A letter counts only where a command can begin. The D in "AT&D2&C1" belongs to &D and the "d;a"
// in quotes is a parameter, so neither dials. In "ATS0=0A" the A follows a finished S-register
// command, and in "AT+FCLASS=0;D1" the D follows the semicolon, so both take the line. "A/" counts
// because it repeats the last command, which may have been a dial.
TEST_P(TakesTheLineTable, FindsDialAndAnswerCommandsOnly) {
    EXPECT_EQ(TakesTheLine(GetParam().command), GetParam().takes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Commands, TakesTheLineTable,
    ::testing::Values(TakingCase{"AT\r", false}, TakingCase{"AT&F\r", false}, TakingCase{"ATH\r", false},
                      TakingCase{"ATI\r", false}, TakingCase{"AT&D2&C1\r", false}, TakingCase{"ATX1\r", false},
                      TakingCase{"AT&L1\r", false}, TakingCase{"ATS0=0S7=60\r", false},
                      TakingCase{"AT\\N3%C0\r", false}, TakingCase{"AT+FCLASS=0;E0\r", false},
                      TakingCase{"AT+CGDCONT=1,\"IP\",\"d;a\"\r", false}, TakingCase{"AT E1 V1 Q0\r", false},
                      TakingCase{"ATDP1\r", true}, TakingCase{"ATDT123\r", true}, TakingCase{"atd123\r", true},
                      TakingCase{"ATA\r", true}, TakingCase{"ATS0=0A\r", true}, TakingCase{"AT&FD\r", true},
                      TakingCase{"AT+FCLASS=0;D1\r", true}, TakingCase{"ATE1 X1 DT1\r", true},
                      TakingCase{"A/", true}, TakingCase{"xyATDT1\r", true}, TakingCase{"ATAT\r", true},
                      // Without AT the modem takes no command at all.
                      TakingCase{"D123\r", false}, TakingCase{"", false}));
// clang-format on

}  // namespace
