#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

// The floors the configuration code is measured against: what reading a file
// and replacing a file cost at the least.

// Reads the whole file and splits it into lines; returns the line count.
std::size_t ReadAndSplitLines(const std::filesystem::path& file);

// Replaces the file with these bytes the safe way: a new file beside it,
// written and synced, renamed over the old one, the folder synced.
void AtomicRewrite(const std::filesystem::path& file, const std::string& bytes);
