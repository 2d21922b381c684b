#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/FieldInput.h"
#include "config/ModemEntry.h"
#include "config/ModemList.h"

// The JSON form of modems: an object per modem with "Name" first and then every
// field under its INI key, in field order, all values strings. `export` writes an
// array of them in list order, `import` reads the same.
using Json = nlohmann::ordered_json;

Json ModemJson(const ModemEntry& entry);
Json ModemsJson(const ModemList& list);

// Text as UTF-8 JSON, two blanks an indent, with a line end: the form every
// command prints. Bytes that are not UTF-8 come out as U+FFFD.
std::string JsonText(const Json& json);

// What an import file asks for one modem: its name and the fields it gives.
struct ModemUpdate {
    std::string name;
    std::vector<Assignment> values;
};

// Reads an import file: an array of objects, each with "Name" and any fields, as
// strings (a whole number is taken as its decimal text). Throws
// CliError(Exit::Usage) saying what is wrong and where.
std::vector<ModemUpdate> ParseImport(std::string_view text);
