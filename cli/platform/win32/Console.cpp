/*
 * Carries text between the program's UTF-8 and the system's UTF-16, for output to a console and
 * for the command line. Output that goes elsewhere keeps its UTF-8 bytes.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "cli/Console.h"
#include "cli/platform/win32/ConsoleHandle.h"

namespace {

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // The first call only measures, the second converts. Empty text has returned already, as the
    // function fails on a size of 0.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const wchar_t* wide) {
    // With -1 the length counts the terminating NUL: "ab" gives 3, an empty text 1, a failure 0.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back();  // the terminating NUL
    return utf8;
}

}  // namespace

void WriteUtf8ToHandle(void* handle, std::string_view utf8) {
    DWORD mode = 0;
    DWORD written = 0;
    // Succeeds only for a console handle, which makes it the test for one.
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Widen(utf8);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    while (!utf8.empty()) {
        if (!WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) || written == 0) return;
        utf8.remove_prefix(written);
    }
}

void console::Write(ConsoleStream stream, std::string_view utf8) {
    WriteUtf8ToHandle(GetStdHandle(stream == ConsoleStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), utf8);
}

// Ignores argv, which is in the ANSI code page and may have lost characters, and splits the wide
// command line instead.
std::vector<std::string> console::Arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) args.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return args;
}

// Text mode would turn CRLF into LF and take Ctrl-Z for the end of input.
void console::PrepareInput() { _setmode(_fileno(stdin), _O_BINARY); }
