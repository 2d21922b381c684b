#pragma once
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

enum class ConsoleStream { Output, Error };

// Standard output or error, taking UTF-8 text and showing it right in the terminal:
// on POSIX the bytes as they are; on Windows a console is written in UTF-16
// (WriteConsoleW), whatever its code page, so Cyrillic reads right in cmd.exe and
// PowerShell, and a pipe or file gets the UTF-8 bytes. Written a line at a time and
// never in the middle of a character.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(ConsoleStream stream) : stream_(stream) {}
    ~ConsoleBuffer() override { Flush(true); }
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    void Flush(bool all);

    ConsoleStream stream_;
    std::string pending_;
};

// The platform's side of it.
namespace console {

// Writes whole UTF-8 characters to the stream.
void Write(ConsoleStream stream, std::string_view utf8);
// The program's arguments as UTF-8, without the program's name (on Windows from
// the wide command line, so that a name outside the ANSI code page arrives whole).
std::vector<std::string> Arguments(int argc, char** argv);
// Standard input as bytes (no CR-LF translation), for an import file given as "-".
void PrepareInput();

}  // namespace console
