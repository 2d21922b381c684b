#pragma once
#ifndef _WIN32
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <system_error>

// Makes every write of this process past `bytes` into a file fail with EFBIG while
// it lives: the kernel's own limit, so a write stops part-way exactly where a full
// disk would stop it with ENOSPC, wherever in the file it is, and needs no
// privileges. SIGXFSZ is ignored meanwhile, or the first such write would end the
// process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) Fail("getrlimit");
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old_;
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            std::signal(SIGXFSZ, previous_);
            Fail("setrlimit");
        }
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    [[noreturn]] static void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

    struct rlimit old_ {};
    void (*previous_)(int) = SIG_DFL;
};
#endif
