/*
 * Connects the process's arguments and streams to RunCli, whose result becomes the exit code.
 * Input is prepared before anything reads it.
 */
#include <iostream>

#include "cli/Cli.h"
#include "cli/Console.h"

int main(int argc, char** argv) {
    console::PrepareInput();
    ConsoleBuffer outBuffer(ConsoleStream::Output);
    ConsoleBuffer errBuffer(ConsoleStream::Error);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    return RunCli(console::Arguments(argc, argv), std::cin, out, err, PortPlaces{});
}
