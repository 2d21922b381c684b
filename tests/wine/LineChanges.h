#pragma once
#include <cstddef>
#include <string>

// How many lines of `before` (each with its line ending) are not in `after` once
// the lines both start with and both end with are set aside: a write that keeps
// every untouched line byte for byte changes at most one.
std::size_t ChangedLines(const std::string& before, const std::string& after);
