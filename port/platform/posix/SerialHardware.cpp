#include "port/platform/posix/SerialHardware.h"

#include <charconv>
#include <string>
#include <system_error>

#include "port/platform/posix/SmallFile.h"

namespace {

constexpr int kUnknownUart = 0;  // PORT_UNKNOWN
constexpr std::size_t kMaxTypeSize = 16;

}  // namespace

bool HasUartBehind(const std::filesystem::path& device, const std::filesystem::path& sysRoot) {
    const std::filesystem::path tty = sysRoot / "class" / "tty" / device.filename();
    std::error_code error;
    if (!std::filesystem::exists(tty / "device", error)) return false;
    // Not every serial driver has a type (USB adapters do not); the link says enough then.
    const std::string type = ReadSmallFile(tty / "type", kMaxTypeSize).value_or("");
    int uart = -1;
    const auto [end, ec] = std::from_chars(type.data(), type.data() + type.size(), uart);
    if (ec == std::errc{} && end != type.data()) return uart != kUnknownUart;
    return true;
}
