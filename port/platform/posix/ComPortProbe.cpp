// COM n is /dev/ttyS(n-1), the mapping Wine uses by default, so the ports
// the tool reports are the ones the server sees when it runs under Wine.
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "port/Port.h"
#include "port/platform/posix/SerialHardware.h"
#include "port/platform/posix/UucpLockFile.h"

namespace {

// Closes the probe's descriptor on every way out.
class OpenDevice {
public:
    explicit OpenDevice(const std::filesystem::path& path)
        // Without O_NONBLOCK the open of a modem line without carrier waits forever.
        : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)), error_(fd_ < 0 ? errno : 0) {}
    ~OpenDevice() {
        if (fd_ >= 0) close(fd_);
    }
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;

    int fd() const { return fd_; }
    int error() const { return error_; }

private:
    int fd_;
    int error_;
};

ProbeResult VerdictOnOpenFailure(const std::filesystem::path& device, int error, const PortPlaces& places) {
    switch (error) {
        // The owner set TIOCEXCL: what Windows reports as ERROR_ACCESS_DENIED.
        case EBUSY: return ProbeResult::Busy;
        // Not ours to open says nothing about another program. Every ttyS node
        // is there whether or not a UART is behind it, so ask the kernel first.
        case EACCES:
        case EPERM: return HasUartBehind(device, places.sysRoot) ? ProbeResult::NoAccess : ProbeResult::Absent;
        // ENOENT, ENXIO, ENODEV, EIO (a ttyS node without a UART) and the rest.
        default: return ProbeResult::Absent;
    }
}

bool IsTerminal(int fd) {
    termios settings{};
    return tcgetattr(fd, &settings) == 0;
}

// Root opens a port even when its holder set TIOCEXCL; the flag still tells.
bool IsExclusive(int fd) {
#ifdef TIOCGEXCL
    int exclusive = 0;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
#else
    (void)fd;
    return false;
#endif
}

bool IsFlockedElsewhere(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

}  // namespace

std::filesystem::path DefaultComDevicePath(int n) { return "/dev/ttyS" + std::to_string(n - 1); }

ProbeResult ProbeComPort(int n, const PortPlaces& places) {
    const std::filesystem::path path = places.ComDevice(n);
    const OpenDevice device(path);
    if (device.fd() < 0) return VerdictOnOpenFailure(path, device.error(), places);
    if (!IsTerminal(device.fd())) return ProbeResult::Absent;
    if (IsExclusive(device.fd()) || IsFlockedElsewhere(device.fd()) || IsHeldByUucpLock(path, places.uucpLockDirs)) {
        return ProbeResult::Busy;
    }
    return ProbeResult::Free;
}
