// UUCP lock files exist on POSIX systems only.
#ifndef _WIN32
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "port/platform/posix/UucpLockFile.h"

namespace {

// Copies the pid's four bytes in the machine's own order, zero bytes included, because the
// explicit length keeps the string from ending at the first one. On a little-endian machine 0x3231
// becomes '1', '2', 0, 0, so content that opens with digits must still read as 12849, not 12.
std::string Binary(std::int32_t pid) { return std::string(reinterpret_cast<const char*>(&pid), sizeof pid); }

struct PidCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only ASCII
    // letters, digits or underscores.
    const char* name;
    std::string content;
    // Empty where the content must yield no pid, as for zero, negative or overlong input.
    std::optional<pid_t> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the struct's
// raw bytes.
void PrintTo(const PidCase& c, std::ostream* os) { *os << c.name; }

class UucpLockPidTest : public ::testing::TestWithParam<PidCase> {};

TEST_P(UucpLockPidTest, ReadsThePidOrNothing) { EXPECT_EQ(ParseUucpLockPid(GetParam().content), GetParam().expected); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Contents, UucpLockPidTest,
    ::testing::Values(PidCase{"PaddedAscii", "      4242\n", 4242},  //
                      PidCase{"BareAscii", "4242", 4242},           //
                      PidCase{"AsciiWithNewlineOnly", "17\n", 17},  //
                      PidCase{"BinaryInt", Binary(4242), 4242},
                      PidCase{"BinaryLargePid", Binary(4194303), 4194303},
                      PidCase{"BinaryWhoseLowByteIsADigit", Binary(0x3231), 0x3231},
                      PidCase{"Empty", "", std::nullopt},           //
                      PidCase{"FourBlankBytes", "   \n", std::nullopt},
                      PidCase{"FourTextBytes", "pid\n", std::nullopt},
                      PidCase{"Words", "uucp\n", std::nullopt},      //
                      PidCase{"DigitsThenWords", "4242 minicom\n", std::nullopt},
                      PidCase{"NegativeAscii", "-1\n", std::nullopt},
                      PidCase{"ZeroAscii", "         0\n", std::nullopt},
                      PidCase{"BinaryNegative", Binary(-1), std::nullopt},
                      PidCase{"BinaryZero", Binary(0), std::nullopt},
                      PidCase{"AsciiBeyondAnyPid", "99999999999\n", std::nullopt},
                      PidCase{"OverlongFile", std::string(100, '1'), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
#endif  // _WIN32
