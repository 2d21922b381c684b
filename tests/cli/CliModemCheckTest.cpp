// check-modem against a modem a script plays on a pseudo-terminal: the transcript
// as it happened, the verdict, and exit 0 exactly when the init string got OK.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <string>
#include <vector>

#include "../port/ScriptedModem.h"
#include "CliRun.h"
#include "SmallServerFiles.h"
#include "TempDir.h"
#include "port/Port.h"

namespace {

using namespace std::chrono_literals;

// Echoes each command and answers it as `reply` says (OK unless told otherwise).
ScriptedModem::Script Answering(std::function<std::string(const std::string&)> reply) {
    return [reply](const std::string& command) {
        return ScriptedModem::Answer{{{0ms, command + "\r"}, {0ms, "\r\n" + reply(command) + "\r\n"}}};
    };
}

std::string OkTo(const std::string& command) { return command == "ATI" ? "TEST MODEM\r\n\r\nOK" : "OK"; }

struct ModemCase {
    const char* name;
    std::function<std::string(const std::string&)> reply;
    std::vector<std::string> args;  // after check-modem
    int code;
    std::vector<std::string> sent;  // the commands as the transcript shows them, in order
    std::string verdict;
};

void PrintTo(const ModemCase& c, std::ostream* os) { *os << c.name; }

class CliModemCheck : public testing::TestWithParam<ModemCase> {};

// Every port is the modem's device.
PortPlaces AllPortsAt(const std::filesystem::path& device) {
    PortPlaces places;
    places.comDevice = [device](int) { return device; };
    return places;
}

TEST_P(CliModemCheck, PrintsTheExchangeAndTheVerdict) {
    const ModemCase& c = GetParam();
    ScriptedModem modem(Answering(c.reply));
    TempDir dir;
    small_server::WriteTo(dir.path());
    std::vector<std::string> args = {"check-modem"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult result = RunCliIn(dir.path(), args, {}, AllPortsAt(modem.device()));
    EXPECT_EQ(result.code, c.code) << result.out << result.err;
    std::size_t at = 0;
    for (const std::string& command : c.sent) {
        at = result.out.find(" мс  → " + command + "\n", at);
        EXPECT_NE(at, std::string::npos) << command << " not sent in order:\n" << result.out;
        if (at == std::string::npos) break;
        EXPECT_NE(result.out.find(" мс  ← " + command + "\n", at), std::string::npos) << "no echo of " << command;
    }
    EXPECT_TRUE(result.out.ends_with("\n" + c.verdict + "\n")) << result.out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Modems, CliModemCheck,
    testing::Values(
        ModemCase{"entry_answers_ok", OkTo, {"Модем 1", "--folder", "{dir}"}, 0, {"AT", "AT&F", "ATI", "ATH"},
                  "Модем ответил OK на все команды, на строку инициализации тоже"},
        ModemCase{"port_with_new_modem_defaults", OkTo, {"--port", "4", "--speed", "9600"}, 0,
                  {"AT", "AT&F", "ATI", "ATH"}, "Модем ответил OK на все команды, на строку инициализации тоже"},
        ModemCase{"init_string_refused",
                  [](const std::string& command) { return command == "AT&F" ? "ERROR" : OkTo(command); },
                  {"Модем 1", "--folder", "{dir}"}, 1, {"AT", "AT&F"},
                  "Модем ответил ERROR на строку инициализации: эту команду он не принимает"},
        ModemCase{"identify_refused_after_init_ok",
                  [](const std::string& command) { return command == "ATI" ? "ERROR" : OkTo(command); },
                  {"--port", "2"}, 0, {"AT", "AT&F", "ATI"}, "Модем ответил ERROR на ATI: эту команду он не принимает"}),
    [](const testing::TestParamInfo<ModemCase>& info) { return std::string(info.param.name); });
// clang-format on

// Ctrl+C during the check stops it, the port put back, instead of ending the
// program: a modem that never answers would otherwise hold the line for the whole
// wait. The signal goes to the process as a terminal sends it; every thread of the
// test blocks it, as every thread of the program does while the check runs.
TEST(CliModemCheckInterrupt, StopsTheCheck) {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &interrupt, &before), 0);
    {
        ScriptedModem modem([](const std::string&) { return ScriptedModem::Answer{}; });  // silent
        TempDir dir;
        std::thread user([&] {
            while (modem.received().find('\r') == std::string::npos) std::this_thread::sleep_for(10ms);
            kill(getpid(), SIGINT);
        });
        const CliResult result = RunCliIn(dir.path(), {"check-modem", "--port", "3"}, {}, AllPortsAt(modem.device()));
        user.join();
        EXPECT_EQ(result.code, 1);
        EXPECT_TRUE(result.out.ends_with("\nПроверка прервана\n")) << result.out;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST(CliModemCheckUsage, WantsANameOrAPort) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"check-modem"},
                                               {"check-modem", "Модем 1", "--port", "1"},
                                               {"check-modem", "--port", "33"},
                                               {"check-modem", "--port", "1", "--speed", "14400"}}) {
        EXPECT_EQ(RunCliIn(dir.path(), args).code, 2) << args.size();
    }
}

TEST(CliModemCheckMissing, SaysThePortIsNotThere) {
    TempDir dir;
    const CliResult result =
        RunCliIn(dir.path(), {"check-modem", "--port", "7", "--json"}, {}, AllPortsAt(dir.path() / "no-such-device"));
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.out.find("\"verdict\": \"PortMissing\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"message\": \"Порта Com7 на этом компьютере нет\""), std::string::npos) << result.out;
}

}  // namespace
#endif
