#include "config/platform/FileLock.h"

#include <utility>

// What a lock does with its handle is each system's own (posix/, win32/); owning
// and handing it over is the same everywhere.
namespace ini_platform {

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), held_(std::exchange(other.held_, false)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = std::exchange(other.handle_, -1);
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

}  // namespace ini_platform
