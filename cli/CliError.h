#pragma once
#include <stdexcept>
#include <string>

// What the program ends with, for scripts to tell the outcomes apart.
enum class Exit : int {
    Done = 0,      // done, or nothing to change
    Refused = 1,   // a save refused, problems found, a modem that did not answer
    Usage = 2,     // the command line or an import file is not as the help says
    NoFolder = 3,  // not a server folder, or a file of it cannot be read
};

// Ends a command: the message (UTF-8, the window's words where the window says
// the same thing) goes to standard error, the code is the program's exit code.
class CliError : public std::runtime_error {
public:
    CliError(Exit exit, const std::string& message) : std::runtime_error(message), exit_(exit) {}
    Exit Code() const { return exit_; }

private:
    Exit exit_;
};
