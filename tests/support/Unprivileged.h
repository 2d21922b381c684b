#pragma once
#ifndef _WIN32
#include <sys/types.h>
#include <unistd.h>

// Permission checks do not apply to root, so a test of a refused write runs as the
// unprivileged "nobody" for its duration when the suite runs as root.
class Unprivileged {
public:
    static constexpr uid_t kNobody = 65534;

    Unprivileged() {
        if (::geteuid() != 0) {
            active_ = true;
            return;
        }
        dropped_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
        active_ = dropped_;
        if (!dropped_) Restore();
    }
    ~Unprivileged() {
        if (dropped_) Restore();
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    // Whether permission checks now apply to this process.
    bool Active() const { return active_; }
    // The user that files must belong to for the test to be the owner.
    static uid_t User() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }
    static gid_t Group() { return ::geteuid() == 0 ? kNobody : ::getegid(); }

private:
    static void Restore() {
        [[maybe_unused]] const int u = ::seteuid(0);
        [[maybe_unused]] const int g = ::setegid(0);
    }

    bool active_ = false;
    bool dropped_ = false;
};
#endif
