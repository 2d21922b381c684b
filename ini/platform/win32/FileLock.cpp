#include "ini/platform/FileLock.h"

#include "ini/platform/LockFileCalls.h"

#include <windows.h>

namespace ini_platform {
namespace {

constexpr DWORD kLockOffset = 0x40000000;  // 1 GiB: past any text, within 32-bit offsets

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE Open(const std::filesystem::path& file, DWORD access, DWORD disposition) {
    // The reparse point itself, never what it points to; refused below.
    return CreateFileW(file.c_str(), access, kShareAll, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

namespace lock_calls {

OpenResult OpenLockFile(const std::filesystem::path& file) {
    OpenResult result;
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        return result;
    }
    HANDLE h = Open(file, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    result.created = h != INVALID_HANDLE_VALUE;
    if (!result.created && GetLastError() == ERROR_FILE_EXISTS) {
        h = Open(file, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    }
    // A lock file we may only read still takes the lock: Windows locks need no write access.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        h = Open(file, GENERIC_READ, OPEN_EXISTING);
        // Denied again: as likely a file being removed (which refuses every open) as
        // one we may not read; a file being removed is gone in a moment.
        if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
            result.what = Opened::Gone;
            return result;
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        result.what = GetLastError() == ERROR_FILE_NOT_FOUND ? Opened::Gone : Opened::Refused;
        return result;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) || info.nNumberOfLinks != 1 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return result;
    }
    result.what = Opened::File;
    result.handle = reinterpret_cast<std::intptr_t>(h);
    return result;
}

Locked LockByte(const OpenResult& opened) {
    OVERLAPPED at{};
    at.Offset = kLockOffset;
    if (LockFileEx(AsHandle(opened.handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return Locked::Yes;
    }
    const DWORD error = GetLastError();
    const bool held = error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION || error == ERROR_IO_PENDING;
    return held ? Locked::HeldByAnother : Locked::Failed;
}

// A removed file keeps its name until the last handle to it goes: it is no lock.
bool StillNamed(const std::filesystem::path&, std::intptr_t handle) {
    FILE_STANDARD_INFO info{};
    return !(GetFileInformationByHandleEx(AsHandle(handle), FileStandardInfo, &info, sizeof info) &&
             info.DeletePending);
}

std::string ReadRecord(std::intptr_t handle) {
    std::string text(FileLock::kMaxRecordSize + 1, '\0');
    OVERLAPPED at{};
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle), text.data(), static_cast<DWORD>(text.size()), &got, &at)) got = 0;
    text.resize(got);
    return text;
}

void CloseFile(std::intptr_t handle) { CloseHandle(AsHandle(handle)); }

// A file being removed keeps its name until its holder's last handle goes.
void PauseAfterGone() { Sleep(1); }

}  // namespace lock_calls

// The file becomes ours: a second handle to it, delete-on-close, makes the system
// remove it when our last handle goes, at a normal exit or any other end. Only the
// holder opens it so: a handle of that kind that a mere onlooker closed would mark
// the file as being removed while it is held.
void FileLock::Write(std::string_view text) {
    if (!held_) return;
    HANDLE h = AsHandle(handle_);
    owned_ = true;
    if (removal_ == -1) {
        HANDLE removal = ReOpenFile(h, DELETE, kShareAll, FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT);
        if (removal != INVALID_HANDLE_VALUE) removal_ = reinterpret_cast<std::intptr_t>(removal);
    }
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN)) return;
    DWORD done = 0;
    if (!WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) || done != text.size()) return;
    if (SetEndOfFile(h)) FlushFileBuffers(h);
}

// The delete-on-close handle first, so that the file is removed while still held.
void FileLock::Close() {
    if (removal_ != -1) CloseHandle(AsHandle(removal_));
    if (handle_ != -1) CloseHandle(AsHandle(handle_));  // closing drops the lock
}

std::string MachineName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? Utf8(std::wstring(name, size)) : std::string();
}

std::string ProgramName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return {};
    return Utf8(std::filesystem::path(std::wstring(path, length)).filename().wstring());
}

std::uint64_t ProcessId() { return GetCurrentProcessId(); }

}  // namespace ini_platform
