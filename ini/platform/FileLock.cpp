#include "ini/platform/FileLock.h"

#include "ini/platform/LockFileCalls.h"

#include <utility>

// What a lock does with its handle is each system's own (posix/, win32/); taking it,
// owning it and handing it over is the same everywhere.
namespace ini_platform {
namespace {

// A holder that removes the file between our open and our lock sends us round
// again; each round needs another holder to come and go, so a few are plenty.
constexpr int kAttempts = 16;

}  // namespace

FileLock::Outcome FileLock::TryTake(const std::filesystem::path& file) {
    using namespace lock_calls;
    Release();
    record_.clear();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const OpenResult opened = OpenLockFile(file);
        if (opened.what == Opened::Gone) {
            PauseAfterGone();
            continue;
        }
        if (opened.what == Opened::Refused) return Outcome::Unavailable;
        const Locked locked = LockByte(opened);
        if (locked != Locked::Yes) {
            if (locked == Locked::HeldByAnother) record_ = ReadRecord(opened.handle);
            CloseFile(opened.handle);
            return locked == Locked::HeldByAnother ? Outcome::HeldByAnother : Outcome::Unavailable;
        }
        if (!StillNamed(file, opened.handle)) {
            CloseFile(opened.handle);
            continue;
        }
        if (!opened.created) record_ = ReadRecord(opened.handle);
        handle_ = opened.handle;
        held_ = true;
        created_ = opened.created;
        file_ = file;
        return Outcome::Taken;
    }
    return Outcome::Unavailable;
}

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
