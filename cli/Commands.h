#pragma once
#include <istream>
#include <ostream>

#include "cli/Arguments.h"
#include "cli/CliError.h"
#include "port/PortPlaces.h"

// Where a command reads an import from and prints to, and where the machine's
// serial ports are.
struct CommandIo {
    std::istream& in;
    std::ostream& out;
    const PortPlaces& ports;
};

// Each command: Exit::Done, or the exit code of what it found; a refusal or an
// error is thrown as CliError. Cli.cpp has checked the options and operands
// against the command's CommandTable row first.
Exit RunList(const Arguments& args, CommandIo& io);
Exit RunShow(const Arguments& args, CommandIo& io);
Exit RunExport(const Arguments& args, CommandIo& io);
Exit RunSet(const Arguments& args, CommandIo& io);
Exit RunAdd(const Arguments& args, CommandIo& io);
Exit RunImport(const Arguments& args, CommandIo& io);
Exit RunCheck(const Arguments& args, CommandIo& io);
Exit RunModemCheck(const Arguments& args, CommandIo& io);
