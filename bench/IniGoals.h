#pragma once
#include <cstddef>
#include <string>

// The INI layer's figures against their floors on one file of a given size, each
// a ratio of medians over rounds in which floor and subject take turns.
struct IniRatios {
    double load = 0;          // a group of reads / reading and splitting the file
    double perEntrySave = 0;  // 32 writes, each flushed / 32 plain atomic rewrites
    double oneFlush = 0;      // 32 writes, one flush / one plain atomic rewrite
};
IniRatios MeasureIniRatios(std::size_t fileBytes, int rounds);

// Peak resident memory of a child process over that of a bare one, per byte of
// the file: for a load, and for one flush of 32 writes. `self` is this program.
struct MemoryRatios {
    double load = 0;
    double save = 0;
    double fileMB = 0;
};
MemoryRatios MeasureMemoryRatios(const std::string& self, std::size_t fileBytes);

// What the child processes do: returns the exit code, or -1 for arguments that
// are not a child's.
int RunMemoryChild(int argc, char** argv);
