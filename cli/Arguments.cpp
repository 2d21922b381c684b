#include "cli/Arguments.h"

#include <string_view>

#include "cli/CliError.h"

namespace {

// Options that take a value: "--folder DIR" or "--folder=DIR".
std::optional<std::string>* ValueOption(Arguments& parsed, std::string_view name) {
    if (name == "--folder") return &parsed.folder;
    if (name == "--port") return &parsed.port;
    if (name == "--speed") return &parsed.speed;
    return nullptr;
}

bool* FlagOption(Arguments& parsed, std::string_view name) {
    if (name == "--json") return &parsed.json;
    if (name == "--help" || name == "-h") return &parsed.help;
    if (name == "--version") return &parsed.version;
    if (name == "--ignore-lock") return &parsed.ignoreLock;
    if (name == "--allow-shared-port") return &parsed.allowSharedPort;
    if (name == "--dry-run") return &parsed.dryRun;
    return nullptr;
}

[[noreturn]] void Unusable(const std::string& message) { throw CliError(Exit::Usage, message); }

}  // namespace

Arguments Arguments::Parse(const std::vector<std::string>& args) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "-" alone is an operand: standard input for import.
        const bool option = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!option) {
            (parsed.command.empty() ? parsed.command : parsed.operands.emplace_back()) = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (std::optional<std::string>* value = ValueOption(parsed, name)) {
            if (equals != std::string::npos) {
                *value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                *value = args[++i];
            } else {
                Unusable("У параметра " + name + " нет значения");
            }
        } else if (bool* flag = FlagOption(parsed, name); flag && equals == std::string::npos) {
            *flag = true;
        } else {
            Unusable("Неизвестный параметр " + arg);
        }
        parsed.given.push_back(name);
    }
    return parsed;
}
