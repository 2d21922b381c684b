#pragma once
#include <string>
#include <vector>

#include "WindowsProfile.h"

// One write the tool might make, made by both writers on copies of the same file.
struct WriteOp {
    std::string label;
    std::string section;
    std::string key;
    std::string value;
};

// The writes tried on a file: a new section and a new key, a changed value and one
// written unchanged, names in other cases, values with blanks and quotes, keys
// without '=', and the writes we refuse. `wine` reads the file as it is.
std::vector<WriteOp> WriteOpsFor(const WindowsProfile& wine);
