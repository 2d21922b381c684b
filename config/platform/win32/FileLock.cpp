/*
 * Takes an exclusive lock on a single byte of a file and lets the holder store a text at the
 * file's start. TryTake keeps the handle open in handle_, and the lock lasts as long as that
 * handle. Write works just while held_ is set, and Release resets both fields. The functions at
 * the end give the machine name, program name and process number, with an empty string when a name
 * cannot be had.
 */
#include "config/platform/FileLock.h"

#include <windows.h>


namespace ini_platform {
namespace {

// Windows enforces byte-range locks against reads as well, so locking the text itself would keep
// other processes from reading it. The locked byte need not exist in the file.
constexpr DWORD kLockOffset = 0x40000000;  // 1 GiB: past any text, within 32-bit offsets

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// Write access also creates a missing file; with read access alone the file must already be there.
HANDLE Open(const std::filesystem::path& file, DWORD access) {
    // The reparse point itself, never what it points to; refused below.
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       access & GENERIC_WRITE ? OPEN_ALWAYS : OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    // The first call only measures. The explicit length leaves out the terminator, so "é" gives a
    // size of 2, not 3.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

FileLock::Outcome FileLock::TryTake(const std::filesystem::path& file) {
    // An earlier lock is given up first, even if this attempt then fails.
    Release();
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        return Outcome::Unavailable;
    }
    HANDLE h = Open(file, GENERIC_READ | GENERIC_WRITE);
    // A lock file we may only read still takes the lock: Windows locks need no write access.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) h = Open(file, GENERIC_READ);
    if (h == INVALID_HANDLE_VALUE) return Outcome::Unavailable;
    OVERLAPPED at{};
    at.Offset = kLockOffset;
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        // Read before CloseHandle, which may change the last error.
        const DWORD error = GetLastError();
        CloseHandle(h);
        return error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION || error == ERROR_IO_PENDING
                   ? Outcome::HeldByAnother
                   : Outcome::Unavailable;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    held_ = true;
    return Outcome::Taken;
}

void FileLock::Write(std::string_view text) {
    if (!held_) return;
    HANDLE h = AsHandle(handle_);
    LARGE_INTEGER zero{};
    // Emptying the file first leaves no tail of a longer earlier text. On a handle opened for
    // reading only, SetEndOfFile fails, so the lock is held but the text stays as it was.
    if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) return;
    DWORD done = 0;
    if (WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr)) FlushFileBuffers(h);
}

void FileLock::Release() {
    if (handle_ != -1) CloseHandle(AsHandle(handle_));  // closing drops the lock
    handle_ = -1;
    held_ = false;
}

std::string MachineName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // On success size holds the length without the terminator.
    return GetComputerNameW(name, &size) ? Utf8(std::wstring(name, size)) : std::string();
}

std::string ProgramName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result equal to MAX_PATH means the path was cut off, so no name is given rather than a
    // wrong one.
    if (length == 0 || length == MAX_PATH) return {};
    return Utf8(std::filesystem::path(std::wstring(path, length)).filename().wstring());
}

std::uint64_t ProcessId() { return GetCurrentProcessId(); }

}  // namespace ini_platform
