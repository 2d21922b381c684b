#include "port/platform/posix/SerialHardware.h"

#include <fstream>
#include <system_error>

#include "port/platform/posix/SystemRoots.h"

namespace {

constexpr int kUnknownUart = 0;  // PORT_UNKNOWN

}  // namespace

bool HasUartBehind(const std::filesystem::path& device) {
    const std::filesystem::path tty = SysRoot() / "class" / "tty" / device.filename();
    std::error_code error;
    if (!std::filesystem::exists(tty / "device", error)) return false;
    // Not every serial driver has a type (USB adapters do not); the link says enough then.
    std::ifstream type(tty / "type");
    int uart = -1;
    if (type >> uart) return uart != kUnknownUart;
    return true;
}
