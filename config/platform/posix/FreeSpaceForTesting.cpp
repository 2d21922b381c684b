/*
 * Keeps one optional byte limit for the whole process and compares each claim with it separately:
 * under a limit of 10, two claims of 10 both pass.
 */
#include "config/platform/posix/FreeSpaceForTesting.h"

#include <cerrno>

namespace ini_platform {
namespace {

std::optional<std::uint64_t>& Limit() {
    static std::optional<std::uint64_t> limit;
    return limit;
}

}  // namespace

void SetFreeSpaceForTesting(std::optional<std::uint64_t> bytes) { Limit() = bytes; }

bool ClaimFreeSpaceForTesting(std::uint64_t bytes) {
    if (!Limit() || bytes <= *Limit()) return true;
    errno = ENOSPC;
    return false;
}

}  // namespace ini_platform
