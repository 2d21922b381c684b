#pragma once
#ifndef _WIN32
#include <functional>
#include <string>

// Runs `action` once, right before this process next names or renames a file whose
// new name contains `nameContaining` (linkat, rename, renameat, renameat2: the calls
// that put a saved file in place), as another program or user acting in the instant
// between a save's last check and its replacement would. The test executable's own
// functions stand in for the C library's, so the product needs no hook of its own.
void BeforeNextPlacing(const std::string& nameContaining, std::function<void()> action);
#endif
