#pragma once
#include <cstdint>
#include <string>

// Who holds a server folder, as the holder wrote it into the folder's lock file.
// Empty parts were not written (an old or damaged lock file).
struct FolderHolder {
    std::string machine;
    std::string program;
    std::uint64_t process = 0;

    bool operator==(const FolderHolder&) const = default;
};
