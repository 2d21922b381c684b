#pragma once
#include <filesystem>

// Whether the kernel has a UART behind a serial device node. Every /dev/ttyS
// node exists whether or not there is a port behind it; the kernel's tty class
// tells: a "device" link for real hardware, and a UART type of 0 for none.
bool HasUartBehind(const std::filesystem::path& device);
