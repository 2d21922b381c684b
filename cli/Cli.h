#pragma once
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// The whole program but for its console: runs the command line `args` (without
// the program's name), prints to `out` and `err`, reads an import from `in`, and
// returns the exit code (see Exit).
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
