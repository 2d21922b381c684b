#pragma once
#include <stdexcept>
#include <string>

// Raised by the INI layer when a write is refused (by the system, or because the
// text cannot be stored in the file without corrupting it). The message is what the
// user sees.
struct IniError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
