/*
 * Cuts a stored string at each "^M" and drops the pieces that are empty.
 */
#include "port/CaretCommands.h"

namespace {

constexpr std::string_view kCaretCr = "^M";

void AddCommand(std::vector<std::string>& commands, std::string_view text, bool withCr) {
    if (text.empty()) return;
    std::string command(text);
    if (withCr) command += '\r';
    commands.push_back(std::move(command));
}

}  // namespace

std::vector<std::string> CaretCommands(std::string_view stored) {
    std::vector<std::string> commands;
    for (std::size_t end = stored.find(kCaretCr); end != std::string_view::npos; end = stored.find(kCaretCr)) {
        AddCommand(commands, stored.substr(0, end), true);
        // `stored` shrinks past the mark: "AT^M^MATH" gives "AT\r", then an empty piece, and
        // leaves "ATH" for the last call.
        stored.remove_prefix(end + kCaretCr.size());
    }
    AddCommand(commands, stored, false);
    return commands;
}
