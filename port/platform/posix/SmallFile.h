#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// The start of a small file that anyone may have put there (a lock file in a
// folder every user writes, an entry of /proc or /sys): opened without waiting (a
// FIFO in its place would hang the probe for good), never through a link, never a
// device or anything else that is no regular file. At most `limit` + 1 bytes, so
// that a longer file shows as such. Nothing when it cannot be read so.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t limit);
