/*
 * Holds one replaceable root path for /sys and one for /proc; while a path is empty, its getter
 * answers with the real one.
 */
#include "port/platform/posix/SystemRoots.h"

#include <utility>

namespace {

std::filesystem::path& ActiveSysRoot() {
    // Built on first use and shared by getter and setter.
    static std::filesystem::path root;
    return root;
}

std::filesystem::path& ActiveProcRoot() {
    static std::filesystem::path root;
    return root;
}

}  // namespace

std::filesystem::path SysRoot() { return ActiveSysRoot().empty() ? "/sys" : ActiveSysRoot(); }
std::filesystem::path ProcRoot() { return ActiveProcRoot().empty() ? "/proc" : ActiveProcRoot(); }

void SetSysRootForTesting(std::filesystem::path root) { ActiveSysRoot() = std::move(root); }
void SetProcRootForTesting(std::filesystem::path root) { ActiveProcRoot() = std::move(root); }
