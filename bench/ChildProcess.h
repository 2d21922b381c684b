#pragma once
#include <string>
#include <vector>

// Runs `program` with `arguments` in the folder `workingFolder` (ours when empty),
// waits for it and returns what it printed; throws when it fails.
std::string RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder = {});
