#pragma once
#include <filesystem>

// Whether the kernel has a UART behind a serial device node. Every /dev/ttyS
// node exists whether or not there is a port behind it; the kernel's tty class
// tells: a "device" link for real hardware, and a UART type of 0 for none.
// `sysRoot` is where the kernel's view of devices is read (/sys).
bool HasUartBehind(const std::filesystem::path& device, const std::filesystem::path& sysRoot);
