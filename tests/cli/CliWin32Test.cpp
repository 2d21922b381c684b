// The command line in the forms only Windows has: Cyrillic on a console whose code
// page cannot show it as UTF-8 bytes, the same text into a pipe as UTF-8, and a
// server folder on a network share (UNC).
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "CliRun.h"
#include "FileBytes.h"
#include "SmallServerFiles.h"
#include "cli/platform/win32/ConsoleHandle.h"
#include "config/ModemConfig.h"

namespace fs = std::filesystem;

namespace {

const std::string kText = "Модем кассы: «Строка иницилизации»";
const std::wstring kWide = L"Модем кассы: «Строка иницилизации»";

// The console's active screen, as a program's standard output is when it runs in
// a console window; nothing when the process has no console that keeps a screen.
HANDLE ActiveScreen() {
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen != INVALID_HANDLE_VALUE && !GetConsoleScreenBufferInfo(screen, &info)) {
        CloseHandle(screen);
        return INVALID_HANDLE_VALUE;
    }
    return screen;
}

// A console screen (one of the test's own when the console it has keeps none, as
// Wine's console of a program started without one), written and read back
// character by character.
TEST(CliConsole, ShowsCyrillicOnAnOemCodePageConsole) {
    HANDLE screen = ActiveScreen();
    if (screen == INVALID_HANDLE_VALUE) {
        FreeConsole();
        if (AllocConsole()) screen = ActiveScreen();
    }
    ASSERT_NE(screen, INVALID_HANDLE_VALUE) << GetLastError();
    // 866 is what cmd.exe starts with on a Russian Windows; a console Wine cannot
    // switch keeps its own OEM code page, which is no more UTF-8.
    SetConsoleOutputCP(866);
    ASSERT_NE(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &before)) << GetLastError();
    WriteUtf8ToHandle(screen, kText);
    std::wstring shown(kWide.size(), L'\0');
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()),
                                            before.dwCursorPosition, &read))
        << GetLastError();
    shown.resize(read);
    EXPECT_TRUE(shown == kWide) << PathToUtf8(fs::path(shown));
    CloseHandle(screen);
}

// A pipe (PowerShell's capture, a redirection to a file) gets the UTF-8 bytes.
TEST(CliConsole, GivesAPipeUtf8) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    WriteUtf8ToHandle(writeEnd, kText);
    CloseHandle(writeEnd);
    std::string bytes(kText.size() + 16, '\0');
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(readEnd, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr));
    bytes.resize(read);
    CloseHandle(readEnd);
    EXPECT_EQ(bytes, kText);
}

// scripts/test-windows.sh shares a folder under this name in the Wine prefix.
const std::wstring kShare = L"\\\\localhost\\orvek-test";

TEST(CliShare, WorksOnAUncFolder) {
    if (GetFileAttributesW(kShare.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "no share " << PathToUtf8(kShare) << " to test UNC folders on";
    }
    const fs::path folder = fs::path(kShare) / ("orvek-cli-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder);
    small_server::WriteTo(folder);
    const std::string typed = PathToUtf8(folder) + "\\";  // as typed, with the separator at its end
    ASSERT_TRUE(typed.starts_with("\\\\localhost\\"));
    const CliResult listed = RunCliIn(folder, {"list", "--folder", typed});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find("Модем 1          1     115200    AT&F^M"), std::string::npos) << listed.out;
    const CliResult set = RunCliIn(folder, {"set", "Модем 1", "CmdInit=ATZ^M", "--folder", typed});
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(ReadBytes(folder / kModemFileName).value(), small_server::Modems("ATZ^M"));
    EXPECT_EQ(ReadBytes(folder / kChannelFileName).value(), small_server::Channels());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
#endif
