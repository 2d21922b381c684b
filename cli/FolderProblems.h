#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "config/ModemList.h"

// What `check` finds in a loaded folder, one sentence each, in this order: what the
// window's save would refuse in each entry (the window's sentences), entries
// sharing a port, values the window could not hold or that are not numbers where
// it needs one, channels that name a modem the modem file lacks, and files that
// look like UTF-8 rather than Windows-1251.
std::vector<std::string> FindFolderProblems(const ModemList& list, const std::filesystem::path& folder);
