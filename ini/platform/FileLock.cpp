#include "ini/platform/FileLock.h"

#include <utility>

// What a lock does with its handle is each system's own (posix/, win32/); owning
// and handing it over is the same everywhere.
namespace ini_platform {

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      removal_(std::exchange(other.removal_, -1)),
      held_(std::exchange(other.held_, false)),
      created_(std::exchange(other.created_, false)),
      owned_(std::exchange(other.owned_, false)),
      file_(std::move(other.file_)),
      record_(std::move(other.record_)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = std::exchange(other.handle_, -1);
        removal_ = std::exchange(other.removal_, -1);
        held_ = std::exchange(other.held_, false);
        created_ = std::exchange(other.created_, false);
        owned_ = std::exchange(other.owned_, false);
        file_ = std::move(other.file_);
        record_ = std::move(other.record_);
    }
    return *this;
}

void FileLock::Release() {
    Close();
    handle_ = -1;
    removal_ = -1;
    held_ = false;
    created_ = false;
    owned_ = false;
}

}  // namespace ini_platform
