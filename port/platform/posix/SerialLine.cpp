#include "port/SerialLine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "port/Port.h"
#include "port/platform/posix/CustomSpeed.h"

namespace {

constexpr std::size_t kReadChunk = 256;

struct Speed {
    long baud;
    speed_t constant;
};

// clang-format off
constexpr std::array kSpeeds = {
    Speed{300, B300},     Speed{1200, B1200},   Speed{2400, B2400},   Speed{4800, B4800},
    Speed{9600, B9600},   Speed{19200, B19200}, Speed{38400, B38400}, Speed{57600, B57600},
    Speed{115200, B115200}, Speed{230400, B230400},
};
// clang-format on

std::optional<speed_t> SpeedConstant(long baud) {
    for (const Speed& speed : kSpeeds) {
        if (speed.baud == baud) return speed.constant;
    }
    return std::nullopt;
}

int Milliseconds(std::chrono::milliseconds wait) { return static_cast<int>(std::max<long long>(0, wait.count())); }

std::string SystemMessage(int error) { return std::generic_category().message(error); }

// Raw 8N1 at the line's speed: no echo, no line editing, no CR/LF changes, reads
// that never wait (poll does the waiting). CLOCAL keeps a line without carrier usable.
termios RawSettings(const termios& previous, FlowControl flow) {
    termios raw = previous;
    cfmakeraw(&raw);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    raw.c_cflag |= CS8 | CREAD | CLOCAL;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (flow == FlowControl::Hardware) raw.c_cflag |= CRTSCTS;
    if (flow == FlowControl::Software) raw.c_iflag |= IXON | IXOFF;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

}  // namespace

struct SerialLine::Device {
    int fd = -1;
    termios previous{};
    bool settingsChanged = false;
    bool dtrWasOff = false;

    ~Device() {
        if (fd < 0) return;
        // Whatever waits for the modem (or for CTS) is dropped, so close never waits on it.
        tcflush(fd, TCIOFLUSH);
        if (dtrWasOff) {
            const int dtr = TIOCM_DTR;
            ioctl(fd, TIOCMBIC, &dtr);
        }
        if (settingsChanged) tcsetattr(fd, TCSANOW, &previous);
        ioctl(fd, TIOCNXCL);
        flock(fd, LOCK_UN);
        close(fd);
    }

    // A pseudo-terminal has no modem lines: nothing to raise there.
    void RaiseDtr() {
        int lines = 0;
        if (ioctl(fd, TIOCMGET, &lines) != 0) return;
        dtrWasOff = (lines & TIOCM_DTR) == 0;
        const int dtr = TIOCM_DTR;
        ioctl(fd, TIOCMBIS, &dtr);
    }
};

SerialLine::Device* SerialLine::NewDevice() { return new Device(); }

void SerialLine::EndDevice(Device* device) { delete device; }

SerialLine::Opening SerialLine::Open(const PortPlaces& places, int port, long baud, FlowControl flow) {
    // The probe knows every sign of another holder (TIOCEXCL, flock, a UUCP lock file).
    if (const Opening probed = Probe(places, port); probed != Opening::Opened) return Fail(probed);
    const std::optional<speed_t> speed = SpeedConstant(baud);
    // Without O_NONBLOCK the open of a modem line without carrier waits forever.
    device_->fd = open(places.ComDevice(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device_->fd < 0) {
        const int error = errno;
        const Opening probed = Probe(places, port);
        return Fail(probed == Opening::Opened ? Opening::Failed : probed, SystemMessage(error));
    }
    const int fd = device_->fd;
    // Taken between the probe and here: another checker or the server got in first.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return Fail(Opening::Busy);
    if (tcgetattr(fd, &device_->previous) != 0) return Fail(Opening::Missing);
    ioctl(fd, TIOCEXCL);
    termios raw = RawSettings(device_->previous, flow);
    if (speed) {
        cfsetispeed(&raw, *speed);
        cfsetospeed(&raw, *speed);
    }
    device_->settingsChanged = true;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) return Fail(Opening::Failed, SystemMessage(errno));
    if (!speed && !SetCustomSpeed(fd, baud)) return Fail(Opening::SpeedNotSupported);
    device_->RaiseDtr();
    tcflush(fd, TCIOFLUSH);
    return Opening::Opened;
}

SerialLine::Transfer SerialLine::Write(std::string_view& bytes, std::chrono::milliseconds wait) {
    pollfd ready{device_->fd, POLLOUT, 0};
    const int polled = poll(&ready, 1, Milliseconds(wait));
    if (polled < 0) return errno == EINTR ? Transfer::Quiet : (systemError_ = SystemMessage(errno), Transfer::Failed);
    if (polled == 0) return Transfer::Quiet;
    if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (ready.revents & POLLOUT) == 0) {
        systemError_ = SystemMessage(EIO);
        return Transfer::Failed;
    }
    const ssize_t written = write(device_->fd, bytes.data(), bytes.size());
    if (written < 0) {
        if (errno == EAGAIN || errno == EINTR) return Transfer::Quiet;
        systemError_ = SystemMessage(errno);
        return Transfer::Failed;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    return written > 0 ? Transfer::Data : Transfer::Quiet;
}

SerialLine::Transfer SerialLine::Read(std::string& into, std::chrono::milliseconds wait) {
    pollfd ready{device_->fd, POLLIN, 0};
    const int polled = poll(&ready, 1, Milliseconds(wait));
    if (polled < 0) return errno == EINTR ? Transfer::Quiet : (systemError_ = SystemMessage(errno), Transfer::Failed);
    if (polled == 0) return Transfer::Quiet;
    std::array<char, kReadChunk> chunk{};
    const ssize_t got = read(device_->fd, chunk.data(), chunk.size());
    if (got > 0) {
        into.append(chunk.data(), static_cast<std::size_t>(got));
        return Transfer::Data;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Transfer::Quiet;
    // End of file, EIO (the other end of a pseudo-terminal closed), a USB adapter pulled out.
    systemError_ = SystemMessage(got < 0 ? errno : EIO);
    return Transfer::Failed;
}
