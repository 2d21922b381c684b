#pragma once
#include <filesystem>

// Where the kernel's views of devices (/sys) and processes (/proc) are read.
std::filesystem::path SysRoot();
std::filesystem::path ProcRoot();

// Test seams: read these from fixture trees instead. Not settings; an empty
// path puts the real one back.
void SetSysRootForTesting(std::filesystem::path root);
void SetProcRootForTesting(std::filesystem::path root);
