#pragma once
#include <optional>
#include <string>
#include <vector>

// The command line: the command, its operands, and the options, which may stand
// anywhere ("--" ends them). Whether an option fits the command is the command's
// table's to say (CommandTable).
struct Arguments {
    std::string command;
    std::vector<std::string> operands;
    std::optional<std::string> folder;
    std::optional<std::string> port;
    std::optional<std::string> speed;
    bool json = false;
    bool help = false;
    bool version = false;
    bool ignoreLock = false;
    bool allowSharedPort = false;
    bool dryRun = false;
    // The options given, as spelt ("--json"), for the check that each fits the command.
    std::vector<std::string> given;

    // Throws CliError(Exit::Usage) for an unknown option or one without its value.
    static Arguments Parse(const std::vector<std::string>& args);
};
