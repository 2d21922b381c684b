#pragma once
#include <cstdint>
#include <optional>

namespace ini_platform {

// A full disk for tests on machines where no small file system can be mounted:
// with a limit set, a replacement whose new bytes exceed it fails with ENOSPC
// before it writes, as a full disk makes it fail. Empty (the default): no limit.
void SetFreeSpaceForTesting(std::optional<std::uint64_t> bytes);

// Whether `bytes` more may be written; false with errno set to ENOSPC otherwise.
bool ClaimFreeSpaceForTesting(std::uint64_t bytes);

}  // namespace ini_platform
