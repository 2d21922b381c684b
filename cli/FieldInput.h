#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A field given on the command line or in an import file: kNameField or a field
// position, and the value as UTF-8 text.
struct Assignment {
    int field;
    std::string value;
};

// The key of a field as the command line and JSON name it: "Name", or the INI key.
std::string KeyOfField(int field);
// The field a key names, letter case aside (INI keys are); nothing for an unknown key.
std::optional<int> FieldOfKey(std::string_view key);

// KEY=VALUE operands, each key once. Throws CliError(Exit::Usage).
std::vector<Assignment> ParseAssignments(const std::vector<std::string>& operands);

// Why the window could not hold `value` in the field (a number out of its spin
// edit's range, a speed or mode its list lacks, a check that is not 0 or 1, a port
// outside 1..32), as the clause after the field's name; nothing when it could.
// Free text fields take anything (the save checks the code page).
std::optional<std::string> ValueProblem(int field, std::string_view value);

// The value as the window would store it: a speed or mode in its list's spelling.
std::string StoredValue(int field, std::string value);

// "Поле «Порт» модема "X"": how a sentence about one field of an entry begins.
std::string FieldOfModem(int field, const std::string& modemName);
