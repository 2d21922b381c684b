/*
 * Writes console text straight to the file descriptors and passes the arguments on without the
 * program's name.
 */
#include "cli/Console.h"

#include <unistd.h>

#include <cerrno>

void console::Write(ConsoleStream stream, std::string_view utf8) {
    const int fd = stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO;
    while (!utf8.empty()) {
        // One call may take only part of the text; the loop goes on with the rest, and repeats a
        // call that a signal interrupted.
        const ssize_t written = ::write(fd, utf8.data(), utf8.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a closed pipe: nobody reads it any more
        utf8.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::vector<std::string> console::Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void console::PrepareInput() {}
