#pragma once
#include <string>
#include <string_view>
#include <vector>

// The commands a stored command string sends, one per line, each with its CR.
// The server reads "^M" (caret notation) as CR, so every "^M" ends a command;
// text after the last one is sent as it is, without a CR, as the server would
// send it (the modem then waits for the rest of the line). Empty lines are
// skipped: a lone CR only repeats nothing.
std::vector<std::string> CaretCommands(std::string_view stored);
