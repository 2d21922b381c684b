#pragma once
#include <string_view>
#include <vector>

#include "cli/Commands.h"

// A command as the help shows it and as the line is checked for it.
struct Command {
    std::string_view name;
    std::string_view usage;                 // after the program's name
    std::string_view summary;               // one line
    std::string_view details;               // what it does, then an example
    std::vector<std::string_view> options;  // beyond --folder, --json and --help
    std::size_t minOperands;
    std::size_t maxOperands;
    Exit (*run)(const Arguments&, CommandIo&);
};

const std::vector<Command>& Commands();
const Command* FindCommand(std::string_view name);
