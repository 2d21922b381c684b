#pragma once
#include <windows.h>

namespace ini_platform {

// Closes a file handle on every path out of a function.
class Win32Handle {
public:
    explicit Win32Handle(HANDLE h) : h_(h) {}
    ~Win32Handle() { Close(); }
    Win32Handle(const Win32Handle&) = delete;
    Win32Handle& operator=(const Win32Handle&) = delete;

    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return h_; }
    // Returns false when closing failed (the last error says why).
    bool Close() {
        const bool ok = !Valid() || CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

}  // namespace ini_platform
