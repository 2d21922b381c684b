#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/types.h>

// Serial programs on Unix announce that they hold a port with a lock file
// "LCK..<device name>" holding their PID, in one of the lock directories.

// The PID a lock file names: ASCII digits (padded with blanks, newline at the
// end) or, in the old format, a bare 4-byte binary int. Nothing for anything else.
std::optional<pid_t> ParseUucpLockPid(std::string_view content);

// True when a lock file for this device in one of `dirs` names a process that is
// still alive; a lock file left behind by a dead process does not count.
bool IsHeldByUucpLock(const std::filesystem::path& device, const std::vector<std::filesystem::path>& dirs);
// The live process a lock file for this device in one of `dirs` names, if any.
std::optional<pid_t> UucpLockHolder(const std::filesystem::path& device,
                                    const std::vector<std::filesystem::path>& dirs);
