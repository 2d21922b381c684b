#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace ini_platform {

// One write into a file that a kill of this program cannot cut. The system stops a
// write of many pages where a fatal signal finds it (it looks between pages), which
// would leave a file written in place holding neither text. So the write is made by a
// child process in a session of its own, which a kill of this process or of its
// process group does not reach; it ends once the bytes are on disk. A kill that comes
// before the child has left the group ends it before it wrote a byte.
struct DetachedWrite {
    // What the file must hold right before the write, checked by the child itself so
    // that nothing comes between the look and the write; nothing is checked without it.
    std::optional<std::string_view> expected;
    std::string_view bytes;
    std::size_t at = 0;
    // The length the file is cut to after the write.
    std::optional<std::size_t> cutTo;
};

// Returns once the bytes are written and synced (data only; the file's times are the
// caller's to sync). Throws ChangedMeanwhile, having written nothing, when the file
// does not hold `expected`; std::system_error when the write fails (a full disk, the
// file-size limit) or the child was killed.
void WriteDetached(int fd, const DetachedWrite& write);

}  // namespace ini_platform
