#pragma once
#ifndef _WIN32
#include <sys/types.h>

#include <filesystem>

// Permission checks do not bind the superuser, so a test of a refused write that
// runs as root takes the identity of "nobody" while it lives. Files the test means
// to own must then belong to Owner().
class AsUnprivileged {
public:
    AsUnprivileged();
    ~AsUnprivileged();
    AsUnprivileged(const AsUnprivileged&) = delete;
    AsUnprivileged& operator=(const AsUnprivileged&) = delete;

    // Whether permission checks now apply to this process.
    bool Active() const { return active_; }

    static uid_t OwnerUser();
    static gid_t OwnerGroup();
    // Hands the path (not what a link points to) to OwnerUser() and OwnerGroup().
    static void GiveAway(const std::filesystem::path& path);

private:
    bool active_ = false;
    bool dropped_ = false;
};

bool RunningAsRoot();
#endif
