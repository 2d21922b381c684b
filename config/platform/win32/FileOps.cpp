/*
 * Reads files with their status and replaces their contents on Windows. ReplaceContents follows
 * links, refuses targets it must not replace, writes a temporary file in the same folder and swaps
 * it in. If the folder denies new files and the target exists, it overwrites the target in place
 * instead. Failures become std::system_error carrying the Windows error code, except in StatusOf,
 * which answers any failure with a default FileStatus.
 */
#include "config/platform/FileOps.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "config/platform/win32/Win32Handle.h"

namespace fs = std::filesystem;

namespace ini_platform {
namespace {

// The code is passed in rather than read here, so a caller can save it before cleanup calls change
// the last error.
[[noreturn]] void Fail(DWORD error, const char* what) {
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

std::int64_t Ticks(const FILETIME& t) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                     t.dwLowDateTime);
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// High 1 and low 5 give 4294967301.
std::uint64_t Join(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

FileStatus ToStatus(const BY_HANDLE_FILE_INFORMATION& info) {
    FileStatus s;
    s.exists = true;
    s.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
    s.modified = Ticks(info.ftLastWriteTime);
    s.changed = Ticks(info.ftCreationTime);
    s.device = info.dwVolumeSerialNumber;
    s.identity = Join(info.nFileIndexHigh, info.nFileIndexLow);
    return s;
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Sharing everything lets other programs write, rename or delete the file while it is being read.
HANDLE OpenForReading(const fs::path& file) {
    return CreateFileW(file.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string ReadFrom(HANDLE h, std::uint64_t expected) {
    std::string bytes;
    // The spare byte lets the end be found without growing the buffer: for 100 expected bytes the
    // first read can fill 100 of 101, and the next asks for 1 and gets 0. If the file has grown
    // and all 101 are filled, the buffer becomes 101 * 2 + 4096 = 4298 bytes.
    bytes.resize(static_cast<std::size_t>(expected) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
        // Capped at 1 GiB because ReadFile takes a 32-bit count; the loop fetches the rest.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - used, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(h, bytes.data() + used, want, &got, nullptr)) Fail(GetLastError(), "ReadFile");
        if (got == 0) break;
        used += got;
    }
    bytes.resize(used);
    return bytes;
}

// On false the last error is still WriteFile's, and the callers report it.
bool WriteAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD done = 0;
        if (!WriteFile(h, bytes.data(), want, &done, nullptr)) return false;
        bytes.remove_prefix(done);
    }
    return true;
}

bool Rewind(HANDLE h) {
    LARGE_INTEGER zero{};
    return SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) != 0;
}

// The link stays a link because we write its target.
fs::path ResolveLinks(const fs::path& file) {
    std::error_code ec;
    // A missing file is not a symlink and comes back unchanged. A link whose target is missing
    // makes canonical fail, which throws.
    if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
    fs::path target = fs::canonical(file, ec);
    if (ec) throw std::system_error(ec, "canonical");
    return target;
}

// Not atomic, so it is kept for a folder that refuses new files; on failure it puts
// the old bytes back.
void WriteInPlace(const fs::path& target, std::string_view bytes) {
    Win32Handle h(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Valid()) Fail(GetLastError(), "CreateFileW");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.Get(), &size)) Fail(GetLastError(), "GetFileSizeEx");
    // The old bytes are read in full before the first write, as the rollback has no other source.
    // Reading moves the file pointer to the end, hence the rewind that follows.
    const std::string old = ReadFrom(h.Get(), static_cast<std::uint64_t>(size.QuadPart));
    // The end is set after writing, to cut what a longer old text leaves behind: with 60 new bytes
    // over 100 old ones, bytes 60 to 99 go.
    if (!Rewind(h.Get()) || !WriteAll(h.Get(), bytes) || !SetEndOfFile(h.Get()) ||
        !FlushFileBuffers(h.Get())) {
        // Saved first, so that the caller learns why the write failed and not how the rollback
        // went.
        const DWORD error = GetLastError();
        if (Rewind(h.Get()) && WriteAll(h.Get(), old)) SetEndOfFile(h.Get());
        FlushFileBuffers(h.Get());
        Fail(error, "WriteFile");
    }
}

// A new file beside the target, opened for us alone while it is written.
HANDLE CreateTemp(const fs::path& target, fs::path& name) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(L".");
    // The seed only makes clashes rare; CREATE_NEW is what guarantees that no existing file is
    // opened. With seed 500, a.ini tries .a.ini.500.tmp, then .a.ini.501.tmp.
    const DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (DWORD attempt = 0; attempt < 100; ++attempt) {
        name = folder / (L"." + target.filename().wstring() + L"." +
                         std::to_wstring(seed + attempt) + L".tmp");
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another try. Any other error returns at once, with
        // the last error intact for ReplaceContents to judge.
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

void Swap(const fs::path& temp, const fs::path& target, bool exists) {
    // ReplaceFileW keeps the old file's attributes and security; where it is not
    // supported a write-through move does the same job less thoroughly.
    if (exists && ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return;
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(GetLastError(), "MoveFileExW");
    }
}

// ReplaceFileW fails on a file that another program holds without sharing its
// deletion, and under Wine then leaves a file of its own in the folder; found out
// before any file is made, the refusal leaves the folder as it was.
void RefuseIfHeld(const fs::path& target) {
    // The handle only probes and is closed on return. Failures other than a sharing violation are
    // left to the later steps.
    Win32Handle h(CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Valid() && GetLastError() == ERROR_SHARING_VIOLATION) Fail(ERROR_SHARING_VIOLATION, "CreateFileW");
}

// Flushed before the swap, so that the target's name does not pass to data still in the cache.
void WriteTemp(HANDLE h, std::string_view bytes) {
    if (!WriteAll(h, bytes) || !FlushFileBuffers(h)) Fail(GetLastError(), "WriteFile");
}

}  // namespace

std::int64_t MonotonicMilliseconds() { return static_cast<std::int64_t>(GetTickCount64()); }

FileStatus StatusOf(const fs::path& file) {
    Win32Handle h(OpenForReading(file));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h.Valid() || !GetFileInformationByHandle(h.Get(), &info)) return {};
    return ToStatus(info);
}

FileContents ReadWhole(const fs::path& file) {
    Win32Handle h(OpenForReading(file));
    // Only a missing file or folder counts as empty contents; any other failure throws, so an
    // unreadable file is not taken for an absent one.
    if (!h.Valid()) {
        const DWORD error = GetLastError();
        if (IsMissing(error)) return {};
        Fail(error, "CreateFileW");
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.Get(), &info)) Fail(GetLastError(), "GetFileInformationByHandle");
    if (GetFileType(h.Get()) != FILE_TYPE_DISK) Fail(ERROR_INVALID_FUNCTION, "GetFileType");
    FileContents contents;
    // Status and bytes come from the same handle, so they belong to one file even if the name is
    // given to another meanwhile.
    contents.status = ToStatus(info);
    contents.bytes = ReadFrom(h.Get(), contents.status.size);
    return contents;
}

void ReplaceContents(const fs::path& file, std::string_view bytes) {
    // Resolved first, so that the temporary file is made beside the real file and the swap stays
    // within one folder.
    const fs::path target = ResolveLinks(file);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && !IsMissing(GetLastError())) Fail(GetLastError(), "GetFileAttributesW");
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        Fail(ERROR_ACCESS_DENIED, "GetFileAttributesW");
    }
    if (exists) RefuseIfHeld(target);
    fs::path tempName;
    Win32Handle temp(CreateTemp(target, tempName));
    if (!temp.Valid()) {
        const DWORD error = GetLastError();
        // Writing in place needs an existing target and is kept for a denied folder; other errors,
        // such as a full disk, leave the target untouched.
        if (!exists || error != ERROR_ACCESS_DENIED) Fail(error, "CreateFileW");
        WriteInPlace(target, bytes);
        return;
    }
    try {
        WriteTemp(temp.Get(), bytes);
        // The temporary file was opened without sharing, so it must be closed before the swap can
        // open it.
        if (!temp.Close()) Fail(GetLastError(), "CloseHandle");
        Swap(tempName, target, exists);
    } catch (...) {
        // The open handle would block the deletion too, so it is closed first.
        temp.Close();
        DeleteFileW(tempName.c_str());
        throw;
    }
}

}  // namespace ini_platform
