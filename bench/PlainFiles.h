#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

// The floors the configuration code is measured against: what reading a file
// and replacing a file cost at the least.

// Reads the whole file at once and splits it into lines that point into it;
// returns the line count. The floor the load is held to.
std::size_t ReadAndSplitLines(const std::filesystem::path& file);
// The everyday way: one string per line, read with getline. Shown for scale.
std::size_t ReadLinesAsStrings(const std::filesystem::path& file);

// Replaces the file with these bytes the safe way: a new file beside it,
// written and synced, renamed over the old one, the folder synced.
void AtomicRewrite(const std::filesystem::path& file, const std::string& bytes);
