#include "ini/platform/posix/DetachedWrite.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "ini/platform/FileOps.h"

namespace ini_platform {
namespace {

// The child's exit code: 0 when written, an errno value when the system refused, or this.
constexpr int kHeldOtherBytes = 255;

int ExitCodeOf(int error) { return error > 0 && error < kHeldOtherBytes ? error : EIO; }

// The child shares this process's memory (as a child made for a new program does,
// without copying its page tables, which takes milliseconds in a large program) and
// runs while the thread that made it waits. So from here to the child's end there is
// nothing but system calls and plain comparisons on memory it was given: no heap, no
// locks (the program has other threads), and no sanitizer's bookkeeping on its stack.
// (What the C library's calls set errno to lands in the waiting thread's errno.)
[[gnu::no_sanitize_address]] bool Holds(int fd, std::string_view expected, char* look, std::size_t room) {
    std::size_t used = 0;
    while (used < room) {
        const ssize_t n = ::pread(fd, look + used, room - used, static_cast<off_t>(used));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    return used == expected.size() && std::memcmp(look, expected.data(), used) == 0;
}

[[gnu::no_sanitize_address]] int Perform(int fd, const DetachedWrite& w, char* look, std::size_t room) {
    if (w.expected && !Holds(fd, *w.expected, look, room)) return kHeldOtherBytes;
    std::size_t done = 0;
    while (done < w.bytes.size()) {
        const ssize_t n = ::pwrite(fd, w.bytes.data() + done, w.bytes.size() - done, static_cast<off_t>(w.at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ExitCodeOf(errno);
        done += static_cast<std::size_t>(n);
    }
    if (w.cutTo && ::ftruncate(fd, static_cast<off_t>(*w.cutTo)) != 0) return ExitCodeOf(errno);
    if (::fdatasync(fd) != 0) return ExitCodeOf(errno);
    return 0;
}

struct Job {
    int fd;
    const DetachedWrite* write;
    char* look;
    std::size_t room;
};

// Out of this process's group and session first, so that a kill meant for the program
// (a terminal's, a service manager's) ends the write no more than a kill of this
// process does; the memory stays while the child uses it, whatever becomes of this
// process. Every signal stays blocked, as the parent left them for it: no handler of
// the parent's runs here, and a write past the file-size limit fails with EFBIG, as
// it does in the program.
[[gnu::no_sanitize_address]] int WriteAsChild(void* job) {
    const Job& j = *static_cast<const Job*>(job);
    ::setsid();
    ::_exit(Perform(j.fd, *j.write, j.look, j.room));
}

int AwaitExitCode(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return ExitCodeOf(errno);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Killed: the file-size limit where that signal is not ignored, or someone's kill.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ ? EFBIG : EIO;
}

constexpr std::size_t kChildStack = 64 * 1024;

// The write in a child; in this process where no child can be made (a user at the
// limit of processes, say), as before there was one. This thread goes on once the
// child has ended (CLONE_VFORK), or is killed while it waits.
int WriteOutliving(int fd, const DetachedWrite& w, char* look, std::size_t room) {
    const std::unique_ptr<char[]> stack(new char[kChildStack]);
    Job job{fd, &w, look, room};
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t child = ::clone(WriteAsChild, stack.get() + kChildStack, CLONE_VM | CLONE_VFORK | SIGCHLD, &job);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (child < 0) return Perform(fd, w, look, room);
    return AwaitExitCode(child);
}

}  // namespace

void WriteDetached(int fd, const DetachedWrite& write) {
    // The child reads into memory it was given: one byte more shows a longer file.
    std::string look(write.expected ? write.expected->size() + 1 : 0, '\0');
    const int code = WriteOutliving(fd, write, look.data(), look.size());
    if (code == kHeldOtherBytes) throw ChangedMeanwhile("the file changed while it was written");
    if (code != 0) throw std::system_error(code, std::generic_category(), "write");
}

}  // namespace ini_platform
