// Who holds a port, and who may open it, from the lock files, /proc and the
// device node itself.
#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "port/Port.h"
#include "port/platform/posix/SmallFile.h"
#include "port/platform/posix/UucpLockFile.h"

namespace {

constexpr std::size_t kGroupBufferSize = 16 * 1024;
// The kernel keeps 15 bytes of a program's name; room for more does no harm.
constexpr std::size_t kMaxCommSize = 64;

bool IsPidName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// The name the kernel keeps for the process, without its line end.
std::string ProgramName(long pid, const std::filesystem::path& procRoot) {
    std::string name = ReadSmallFile(procRoot / std::to_string(pid) / "comm", kMaxCommSize).value_or("");
    name = name.substr(0, std::min(name.find('\n'), kMaxCommSize));
    return name;
}

// A device can be opened under another name (a link to it): compare the nodes.
bool SameNode(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return a == b || std::filesystem::equivalent(a, b, error);
}

bool HasOpen(const std::filesystem::path& process, const std::filesystem::path& device) {
    std::error_code error;
    std::filesystem::directory_iterator fds(process / "fd", error);
    if (error) return false;  // another user's process, or gone meanwhile
    for (const std::filesystem::directory_entry& fd : fds) {
        const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), error);
        if (!error && SameNode(target, device)) return true;
    }
    return false;
}

std::optional<long> ProcessWithOpen(const std::filesystem::path& device, const std::filesystem::path& procRoot) {
    std::error_code error;
    std::filesystem::directory_iterator processes(procRoot, error);
    if (error) return std::nullopt;
    const std::string self = std::to_string(getpid());
    for (const std::filesystem::directory_entry& process : processes) {
        const std::string name = process.path().filename().string();
        if (IsPidName(name) && name != self && HasOpen(process.path(), device)) return std::stol(name);
    }
    return std::nullopt;
}

std::optional<std::string> GroupName(gid_t gid) {
    std::vector<char> buffer(kGroupBufferSize);
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    return std::string(found->gr_name);
}

}  // namespace

std::optional<PortHolder> FindPortHolder(int n, const PortPlaces& places) {
    const std::filesystem::path device = places.ComDevice(n);
    std::optional<long> pid;
    if (const std::optional<pid_t> locker = UucpLockHolder(device, places.uucpLockDirs)) pid = *locker;
    if (!pid) pid = ProcessWithOpen(device, places.procRoot);
    if (!pid) return std::nullopt;
    return PortHolder{*pid, ProgramName(*pid, places.procRoot)};
}

std::optional<std::string> PortAccessGroup(int n, const PortPlaces& places) {
    struct stat node {};
    if (stat(places.ComDevice(n).c_str(), &node) != 0 || node.st_gid == 0) return std::nullopt;
    // A group that may not open the node is no way in.
    if ((node.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return std::nullopt;
    return GroupName(node.st_gid);
}
