#pragma once
#ifndef _WIN32
#include <functional>

// Runs `action` once, right before the next rename of this process (rename or
// renameat2, the calls that put a saved file in place), as another program acting
// in the instant between a save's last check and its replacement would. The test
// executable's own rename functions stand in for the C library's, so the product
// needs no hook of its own.
void BeforeNextRename(std::function<void()> action);
#endif
