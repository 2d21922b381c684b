#ifndef _WIN32
#include "EndAfterSyncs.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

// The writer syncs after each step that must reach the disk, so a test can stop it
// exactly between steps by counting syncs: this executable's fsync stands in for the
// C library's (the program itself is linked statically into it), passes each call
// on, and ends the process once armed and the count is reached. The product then
// needs no way of its own to be stopped.
namespace {

std::atomic<int> remaining{0};
dev_t device = 0;
ino_t inode = 0;

using SyncFunction = int (*)(int);

SyncFunction RealSync() {
    static const SyncFunction real = reinterpret_cast<SyncFunction>(::dlsym(RTLD_NEXT, "fsync"));
    if (real == nullptr) std::abort();
    return real;
}

bool IsWatched(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

}  // namespace

extern "C" int fsync(int fd) {
    const int result = RealSync()(fd);
    if (result == 0 && remaining.load() > 0 && IsWatched(fd) && --remaining == 0) _exit(0);
    return result;
}

void EndAfterSyncsOf(const std::filesystem::path& file, int count) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) std::abort();
    device = st.st_dev;
    inode = st.st_ino;
    remaining = count;
}
#endif
