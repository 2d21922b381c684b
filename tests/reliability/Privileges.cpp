/*
 * Lets a test run as root act under an unprivileged user's effective ids while an object lives,
 * and gives files to that user.
 */
#ifndef _WIN32
#include "Privileges.h"

#include <unistd.h>

#include <stdexcept>

namespace {

constexpr uid_t kNobody = 65534;

void BackToRoot() {
    [[maybe_unused]] const int u = ::seteuid(0);
    [[maybe_unused]] const int g = ::setegid(0);
}

}  // namespace

bool RunningAsRoot() { return ::geteuid() == 0; }

AsUnprivileged::AsUnprivileged() {
    // Without root the checks already apply, and there is nothing to restore.
    if (!RunningAsRoot()) {
        active_ = true;
        return;
    }
    // The group goes first: once the user is dropped, the process may not switch to that group.
    dropped_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    if (!dropped_) BackToRoot();
    active_ = dropped_;
}

AsUnprivileged::~AsUnprivileged() {
    if (dropped_) BackToRoot();
}

uid_t AsUnprivileged::OwnerUser() { return RunningAsRoot() ? kNobody : ::geteuid(); }
gid_t AsUnprivileged::OwnerGroup() { return RunningAsRoot() ? kNobody : ::getegid(); }

void AsUnprivileged::GiveAway(const std::filesystem::path& path) {
    if (::lchown(path.c_str(), OwnerUser(), OwnerGroup()) != 0) throw std::runtime_error("lchown " + path.string());
}
#endif
