#pragma once
#include <string>

// The process that holds a busy port: its ID, and its program name when the
// system tells it (empty otherwise).
struct PortHolder {
    long pid = 0;
    std::string program;
    bool operator==(const PortHolder&) const = default;
};
