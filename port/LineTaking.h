#pragma once
#include <string_view>

// Whether a command line would make the modem take the telephone line: a dial
// (D) or answer (A) command anywhere in it, or A/, which repeats the last
// command line and may dial again. The modem starts reading at the first "AT"
// and skips what came before, so the search does too; the arguments of
// extended (&X, \N, %C...), S-register and +-commands are never commands.
bool TakesTheLine(std::string_view command);
