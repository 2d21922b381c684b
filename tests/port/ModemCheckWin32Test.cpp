// The Win32 modem check. Under Wine (make test-windows) COM n can be any
// device through the registry's Wine\Ports key: the run maps a port to
// Debian's iaxmodem and names it in ORVEK_IAXMODEM_COM.
#ifdef _WIN32
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "IaxmodemAnswer.h"
#include "PortSeamTest.h"
#include "TranscriptLines.h"
#include "port/ModemCheck.h"

namespace {

using namespace std::chrono_literals;

class Win32ModemCheckTest : public PortSeamTest {
protected:
    static ModemCheckSettings Settings(int port, std::string init) {
        ModemCheckSettings settings;
        settings.port = port;
        settings.initString = std::move(init);
        return settings;
    }
};

TEST_F(Win32ModemCheckTest, PortTheMachineLacksIsMissing) {
    const ModemCheckResult result = CheckModem(Settings(3, "AT&F^M"), places());
    EXPECT_EQ(result.verdict, ModemVerdict::PortMissing);
    EXPECT_TRUE(result.transcript.empty());
}

TEST_F(Win32ModemCheckTest, FileThatIsNoSerialLineIsMissing) {
    const std::filesystem::path file = scratch() / "not-a-port";
    std::ofstream(file, std::ios::binary) << "a file";
    places().comDevice = [file](int) { return file; };
    EXPECT_EQ(CheckModem(Settings(3, "AT&F^M"), places()).verdict, ModemVerdict::PortMissing);
}

class Win32IaxmodemTest : public Win32ModemCheckTest {
protected:
    void SetUp() override {
        Win32ModemCheckTest::SetUp();
        const char* com = std::getenv("ORVEK_IAXMODEM_COM");
        if (!com) GTEST_SKIP() << "no COM port mapped to iaxmodem (make test-windows maps one)";
        port_ = std::atoi(com);
        places().comDevice = {};  // \\.\COMn itself, as Wine maps it
    }
    int port_ = 0;
};

TEST_F(Win32IaxmodemTest, NewEntryAnswersOkToEveryCommandWithinASecond) {
    const ModemCheckResult result = CheckModem(Settings(port_, "AT&F^M"), places());
    ExpectIaxmodemAnsweredNewEntry(result, port_, places());
}

TEST_F(Win32IaxmodemTest, RejectedCommandIsAnError) {
    const ModemCheckResult result = CheckModem(Settings(port_, "AT&F^MATX9^M"), places());
    EXPECT_EQ(result.verdict, ModemVerdict::AnsweredError);
    EXPECT_EQ(result.step, ModemCheckStep::Init);
    EXPECT_EQ(result.resultCode, "ERROR");
}

// An init string without ^M leaves the modem waiting for the rest of its line.
TEST_F(Win32IaxmodemTest, NoAnswerComesAfterTheTimeoutAndWithinHalfASecondMore) {
    ModemCheckSettings settings = Settings(port_, "ATE1");
    settings.commandTimeout = 1000ms;
    const auto start = std::chrono::steady_clock::now();
    const ModemCheckResult result = CheckModem(settings, places());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.verdict, ModemVerdict::NoAnswer);
    EXPECT_EQ(result.step, ModemCheckStep::Init);
    EXPECT_GE(took, settings.commandTimeout);
    EXPECT_LT(took, settings.commandTimeout + 500ms);
    // The modem still holds "ATE1": a CR runs it, so the next check's AT does not join it.
    const HANDLE port = CreateFileW(places().ComDevice(port_).wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(port, "\r", 1, &written, nullptr);
    Sleep(200);
    PurgeComm(port, PURGE_RXCLEAR);
    CloseHandle(port);
    EXPECT_EQ(CheckModem(Settings(port_, "AT&F^M"), places()).verdict, ModemVerdict::AnsweredOk);
}

}  // namespace
#endif
