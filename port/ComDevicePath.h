#pragma once
#include <filesystem>

// The device the probe opens for port n: the platform's default mapping unless
// a test has replaced it.
std::filesystem::path ComDevicePath(int n);
