#pragma once
#include <filesystem>
#include <functional>
#include <vector>

// Where the port code looks on this machine: the device behind each COM number
// and, on POSIX, the kernel's views and the lock directories. A default-made one
// is the real system's, which the window and the command line pass; tests pass
// their own, so that the machine's serial ports never matter to them.
struct PortPlaces {
    // The device the probe opens for COM n; empty: the platform's own mapping.
    std::function<std::filesystem::path(int)> comDevice;
    // POSIX: the kernel's views of devices (/sys) and processes (/proc).
    std::filesystem::path sysRoot = "/sys";
    std::filesystem::path procRoot = "/proc";
    // POSIX: where serial programs leave their lock files "LCK..<device name>".
    std::vector<std::filesystem::path> uucpLockDirs = {"/var/lock", "/run/lock"};

    std::filesystem::path ComDevice(int n) const;
};

// The platform's own device for COM n.
std::filesystem::path DefaultComDevicePath(int n);
