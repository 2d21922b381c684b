#pragma once
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "port/PortPlaces.h"

// The whole program but for its console: runs the command line `args` (without
// the program's name), prints to `out` and `err`, reads an import from `in`, and
// returns the exit code (see Exit). `ports`: where check-modem finds the port (the
// program passes the real system's).
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           const PortPlaces& ports);
