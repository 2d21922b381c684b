#pragma once
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "ini/Utf8Path.h"

// One run of the command line in this process: what it printed and its exit code.
struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

// "{dir}" in an argument stands for `folder`, so that a table of cases can name
// the scratch folder of the run.
inline CliResult RunCliIn(const std::filesystem::path& folder, std::vector<std::string> args,
                          const std::string& input = {}, const PortPlaces& ports = {}) {
    const std::string dir = PathToUtf8(folder);
    for (std::string& arg : args) {
        for (std::size_t at = arg.find("{dir}"); at != std::string::npos; at = arg.find("{dir}", at + dir.size())) {
            arg.replace(at, 5, dir);
        }
    }
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.code = RunCli(args, in, out, err, ports);
    result.out = out.str();
    result.err = err.str();
    return result;
}
