/*
 * Finds the live process that holds a serial device by its lock file. UucpLockHolder builds the
 * file name and tries the directories in turn; LiveProcessNamed reads the file, has
 * ParseUucpLockPid turn its bytes into a PID and asks the kernel whether that process exists. A
 * file that is unreadable, malformed or left by a dead process counts as no lock.
 */
#include "port/platform/posix/UucpLockFile.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include <signal.h>

#include "port/platform/posix/SmallFile.h"

namespace {

constexpr std::size_t kMaxLockFileSize = 64;
// Linux never hands out a PID above this; four stray text bytes read as an
// int land far beyond it.
constexpr long long kPidMaxLimit = 4 * 1024 * 1024;

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::optional<pid_t> ParseAsciiPid(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    long long pid = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
    // The whole text must be one number: "12 34" stops at the blank and is refused.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (pid > kPidMaxLimit) return std::nullopt;
    return static_cast<pid_t>(pid);
}

std::optional<pid_t> ParseBinaryPid(std::string_view content) {
    if (content.size() != sizeof(std::int32_t)) return std::nullopt;
    std::int32_t pid = 0;
    // Copied because content need not be aligned; on a little-endian machine D2 04 00 00 gives
    // 1234.
    std::memcpy(&pid, content.data(), sizeof pid);
    return pid;
}

// Signal 0 sends nothing; EPERM means the process exists but may not be signalled by us.
bool IsAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

std::optional<pid_t> LiveProcessNamed(const std::filesystem::path& lockFile) {
    // A longer file comes back as 65 bytes, which ParseUucpLockPid refuses by size.
    const std::optional<std::string> content = ReadSmallFile(lockFile, kMaxLockFileSize);
    if (!content) return std::nullopt;
    const std::optional<pid_t> pid = ParseUucpLockPid(*content);
    if (!pid || !IsAlive(*pid)) return std::nullopt;
    return pid;
}

}  // namespace

std::optional<pid_t> ParseUucpLockPid(std::string_view content) {
    if (content.size() > kMaxLockFileSize) return std::nullopt;
    // A binary PID has a zero high byte, so it never also reads as digits.
    std::optional<pid_t> pid = ParseAsciiPid(content);
    if (!pid) pid = ParseBinaryPid(content);
    // kill() takes 0 and negative numbers for process groups: never a lock holder.
    if (!pid || *pid <= 0 || *pid > kPidMaxLimit) return std::nullopt;
    return pid;
}

std::optional<pid_t> UucpLockHolder(const std::filesystem::path& device,
                                    const std::vector<std::filesystem::path>& dirs) {
    const std::string name = "LCK.." + device.filename().string();
    for (const std::filesystem::path& dir : dirs) {
        // A stale lock in one directory does not end the search.
        if (const std::optional<pid_t> pid = LiveProcessNamed(dir / name)) return pid;
    }
    return std::nullopt;
}

bool IsHeldByUucpLock(const std::filesystem::path& device, const std::vector<std::filesystem::path>& dirs) {
    return UucpLockHolder(device, dirs).has_value();
}
