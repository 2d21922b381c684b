#pragma once
#include <string>
#include <vector>

// What a child process of this benchmark reported: its peak resident memory and
// what it printed.
struct ChildRun {
    double peakMB = 0;
    std::string output;
};

// Runs `program` with `arguments` in the folder `workingFolder` (ours when empty)
// and waits for it; throws when it fails.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder = {});

// Seconds on the monotonic clock that every process of the machine shares.
double MonotonicSeconds();
