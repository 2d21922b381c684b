#include "ini/platform/FileOps.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "ini/platform/win32/HeldFolder.h"
#include "ini/platform/win32/Win32Handle.h"

namespace fs = std::filesystem;

namespace ini_platform {
namespace {

[[noreturn]] void Fail(DWORD error, const char* what) {
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

std::int64_t Ticks(const FILETIME& t) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

std::uint64_t Join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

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

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

HANDLE OpenForReading(const fs::path& file) {
    return CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// From the handle's position, which the caller puts at the file's start.
ReadCall ReadingOn(HANDLE h) {
    return [h](char* into, std::size_t length, std::uint64_t) {
        DWORD got = 0;
        if (!ReadFile(h, into, static_cast<DWORD>(length), &got, nullptr)) Fail(GetLastError(), "ReadFile");
        return static_cast<std::size_t>(got);
    };
}

std::string ReadFrom(HANDLE h, std::uint64_t expected, std::uint64_t limit = kMaxReadSize) {
    return ReadAll(ReadingOn(h), expected, limit);
}

bool WriteAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD done = 0;
        if (!WriteFile(h, bytes.data(), want, &done, nullptr)) return false;
        bytes.remove_prefix(done);
    }
    return true;
}

// The owner of a file, or of the reparse point itself; false where it cannot be read
// (the file system keeps no owners, or we may not ask).
bool OwnerOf(const fs::path& file, bool ofTheLink, std::vector<BYTE>& sid) {
    Win32Handle h(CreateFileW(file.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | (ofTheLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
    if (!h.Valid()) return false;
    DWORD needed = 0;
    GetKernelObjectSecurity(h.Get(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> descriptor(needed);
    if (!GetKernelObjectSecurity(h.Get(), OWNER_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) {
        return false;
    }
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) || !owner || !IsValidSid(owner)) {
        return false;
    }
    const auto* bytes = static_cast<const BYTE*>(owner);
    sid.assign(bytes, bytes + GetLengthSid(owner));
    return true;
}

bool CurrentUser(std::vector<BYTE>& sid) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    Win32Handle token(raw);
    DWORD needed = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetTokenInformation(token.Get(), TokenUser, buffer.data(), needed, &needed)) return false;
    const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const BYTE*>(user);
    sid.assign(bytes, bytes + GetLengthSid(user));
    return true;
}

// The system's own accounts, which stand where the superuser stands on POSIX.
bool IsSystemOwner(std::vector<BYTE>& sid) {
    return IsWellKnownSid(sid.data(), WinLocalSystemSid) || IsWellKnownSid(sid.data(), WinBuiltinAdministratorsSid);
}

// Where the system itself ends up when it opens the file; empty when nothing is
// there (a dangling link).
std::optional<fs::path> FinalPath(const fs::path& file) {
    Win32Handle h(CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.Valid()) return std::nullopt;
    std::wstring name;
    try {
        name = FinalPathOf(h.Get());
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    // "\\?\C:\..." and "\\?\UNC\server\share\..." back to the forms the rest of the code uses.
    if (name.starts_with(L"\\\\?\\UNC\\")) {
        name = L"\\\\" + name.substr(8);
    } else if (name.starts_with(L"\\\\?\\")) {
        name = name.substr(4);
    }
    return fs::path(name);
}

bool IsReparsePoint(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool WriteAtOffset(HANDLE h, std::uint64_t offset, std::string_view bytes) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && WriteAll(h, bytes);
}

// The file as it is now, through the handle.
FileLook LookThrough(HANDLE h, std::string_view expected) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) Fail(GetLastError(), "GetFileInformationByHandle");
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) Fail(GetLastError(), "SetFilePointerEx");
    return {ToStatus(info), HoldsExactly(ReadingOn(h), expected)};
}

// Not atomic, so it is kept for a folder that refuses new files; on failure it puts
// the old bytes back. As on POSIX, a kill leaves the old or the new text, with
// blanks after it at worst: never zeros. The handle shares no writing, so no other
// program writes while it is open; it starts on a file that holds the basis and
// has rested, and writes only the range that differs.
FileStatus WriteInPlace(const HeldFolder& folder, const fs::path& target, std::string_view bytes, const Basis& basis) {
    Win32Handle h(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.Valid()) Fail(GetLastError(), "CreateFileW");
    folder.ExpectStillThere();
    HANDLE raw = h.Get();
    ExpectSettled([raw](std::string_view expected) { return LookThrough(raw, expected); }, basis);
    const std::string old(basis.bytes);
    if (bytes.size() > old.size() &&
        (!WriteAtOffset(h.Get(), old.size(), Filler(old, bytes.size() - old.size())) || !FlushFileBuffers(h.Get()))) {
        const DWORD error = GetLastError();
        if (WriteAtOffset(h.Get(), old.size(), {})) SetEndOfFile(h.Get());
        Fail(error, "WriteFile");
    }
    const Difference d = DifferenceOf(old, bytes);
    std::string rest(bytes.substr(d.from, d.to - d.from));
    if (old.size() > bytes.size()) rest += Filler(bytes, old.size() - bytes.size());
    if (!WriteAtOffset(h.Get(), d.from, rest) || !FlushFileBuffers(h.Get()) ||
        !WriteAtOffset(h.Get(), bytes.size(), {}) || !SetEndOfFile(h.Get()) || !FlushFileBuffers(h.Get())) {
        const DWORD error = GetLastError();
        if (WriteAtOffset(h.Get(), 0, old) && WriteAtOffset(h.Get(), old.size(), {})) SetEndOfFile(h.Get());
        FlushFileBuffers(h.Get());
        Fail(error, "WriteFile");
    }
    return LookThrough(h.Get(), bytes).status;
}

std::wstring TempPrefix(const fs::path& target) { return L"." + target.filename().wstring() + L".~OrvekConfig-"; }

constexpr std::size_t kMarkLength = 6;

bool IsMarkCharacter(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Six letters or digits, as on POSIX, so that one pattern names our files everywhere.
std::wstring Mark(std::uint32_t n) {
    constexpr std::wstring_view kDigits = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring mark(kMarkLength, L'0');
    for (wchar_t& c : mark) {
        c = kDigits[n % kDigits.size()];
        n /= static_cast<std::uint32_t>(kDigits.size());
    }
    return mark;
}

bool IsOurTempName(const std::wstring& name, const std::wstring& prefix) {
    const std::wstring_view suffix = L".tmp";
    if (name.size() != prefix.size() + kMarkLength + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return false;
    }
    const std::wstring_view mark(name.data() + prefix.size(), kMarkLength);
    return std::all_of(mark.begin(), mark.end(), IsMarkCharacter);
}

// What a killed save leaves beside the target (its temporary file, or the old file
// kept for the second look) goes with the next save. A file of that name that any
// handle still holds (a save in progress) cannot be opened without sharing and stays;
// folders and reparse points are nobody's leftovers of ours.
void RemoveLeftovers(const HeldFolder& folder, const fs::path& target) {
    const std::wstring prefix = TempPrefix(target);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(folder.PathOf(prefix + L"*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> names;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
            IsOurTempName(found.cFileName, prefix)) {
            names.emplace_back(found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& name : names) {
        const HANDLE h = CreateFileW(folder.PathOf(name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
}

// A new file beside the target, opened for us alone while it is written.
HANDLE CreateTemp(const HeldFolder& folder, const fs::path& target, fs::path& name) {
    const DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16);
    for (DWORD attempt = 0; attempt < 100; ++attempt) {
        name = folder.PathOf(TempPrefix(target) + Mark(seed + attempt) + L".tmp");
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

void Swap(const fs::path& temp, const fs::path& target, bool exists) {
    // ReplaceFileW keeps the old file's attributes and security; where it is not
    // supported a write-through move does the same job less thoroughly.
    if (exists &&
        ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return;
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(GetLastError(), "MoveFileExW");
    }
}

bool IsThere(const fs::path& file) { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Whether the file by this name holds exactly `expected`.
bool NamedFileHolds(const fs::path& file, std::string_view expected) {
    Win32Handle h(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.Valid()) return false;
    try {
        return HoldsExactly(ReadingOn(h.Get()), expected);
    } catch (const std::system_error&) {
        return false;
    }
}

// The file by this name as it is now, compared piece by piece; no file holds nothing.
FileLook LookByName(const fs::path& file, std::string_view expected) {
    Win32Handle h(OpenForReading(file));
    if (!h.Valid()) {
        const DWORD error = GetLastError();
        if (IsMissing(error)) return {{}, expected.empty()};
        Fail(error, "CreateFileW");
    }
    if (GetFileType(h.Get()) != FILE_TYPE_DISK) Fail(ERROR_INVALID_FUNCTION, "GetFileType");
    return LookThrough(h.Get(), expected);
}

// The file replaced, kept under `backup`, is what the last look checked, and no
// other program holds it any more: a round another program wrote between that look
// and the replacement, or wrote into the old file through a handle it held, went into
// the backup and would otherwise be lost. The backup is opened without sharing its
// writing, so an open that succeeds means no other handle is left that may write into
// it (readers may keep theirs); it is deleted through that handle.
bool DroppedWhatWasChecked(const fs::path& backup, const FileStatus& checked, std::string_view bytes) {
    Win32Handle h(CreateFileW(backup.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.Valid()) return false;
    try {
        const FileLook now = LookThrough(h.Get(), bytes);
        if (!now.holds || now.status.size != checked.size || now.status.modified != checked.modified) return false;
    } catch (const std::system_error&) {
        return false;
    }
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(h.Get(), FileDispositionInfo, &dispose, sizeof dispose)) {
        h.Close();
        DeleteFileW(backup.c_str());
    }
    return true;
}

// Puts the replaced file, kept under `backup`, back under the target's name; our
// own file goes. Where another program has written into our file meanwhile, that
// text is the newest and stays.
void PutBack(const fs::path& backup, const fs::path& target, const Pieces& ours) {
    if (!NamedFileHolds(target, Joined(ours))) {
        DeleteFileW(backup.c_str());
        return;
    }
    if (!ReplaceFileW(target.c_str(), backup.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
}

// After a ReplaceFileW that moved the old file to the backup but did not move ours
// in: ours goes in now unless another program put a file there in the instant
// between, whose file, newer than the old one, then stays.
void MoveInAfterBackup(const fs::path& temp, const fs::path& backup, const fs::path& target, DWORD error) {
    if (!IsThere(target) && MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return;
    if (IsThere(target)) {
        DeleteFileW(backup.c_str());
        throw ChangedMeanwhile("another program put its file in place as it was replaced");
    }
    MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    Fail(error, "ReplaceFileW");
}

// Replaces the target with the temporary file, the old file kept under `backup`
// (a name of our own pattern, made beforehand) for a second look: when another
// program changed the old file in the instant between the last check and the
// replacement, the old file is put back. On any failure the old file or ours is
// under the target's name, never neither.
void SwapLooking(const fs::path& temp, const fs::path& backup, const fs::path& target, const FileStatus& checked,
                 std::string_view checkedBytes, const Pieces& ours) {
    if (!ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 || !IsThere(target)) {
            MoveInAfterBackup(temp, backup, target, error);
        } else {
            // Nothing was moved (or a file system without ReplaceFileW): the old way.
            DeleteFileW(backup.c_str());
            Swap(temp, target, true);
            return;
        }
    }
    if (DroppedWhatWasChecked(backup, checked, checkedBytes)) return;
    PutBack(backup, target, ours);
    throw ChangedMeanwhile("the file changed as it was replaced");
}

// ReplaceFileW fails on a file that another program holds without sharing its
// deletion, and under Wine then leaves a file of its own in the folder; found out
// before any file is made, the refusal leaves the folder as it was.
void RefuseIfHeld(const fs::path& target) {
    Win32Handle h(CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Valid() && GetLastError() == ERROR_SHARING_VIOLATION) Fail(ERROR_SHARING_VIOLATION, "CreateFileW");
}

void WriteTemp(HANDLE h, const Pieces& bytes) {
    for (const std::string_view piece : bytes) {
        if (!WriteAll(h, piece)) Fail(GetLastError(), "WriteFile");
    }
    if (!FlushFileBuffers(h)) Fail(GetLastError(), "WriteFile");
}

}  // namespace

std::chrono::nanoseconds SinceChange(const FileStatus& status) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Both in ticks of 100 ns.
    return std::chrono::nanoseconds((Ticks(now) - status.modified) * 100);
}

FileStatus StatusOf(const fs::path& file) {
    Win32Handle h(OpenForReading(file));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h.Valid() || !GetFileInformationByHandle(h.Get(), &info)) return {};
    return ToStatus(info);
}

// Large pages need a privilege on Windows that a user's program does not have.
void PreferLargePages(char*, std::size_t) {}

FileContents ReadWhole(const fs::path& file, std::uint64_t limit) {
    Win32Handle h(OpenForReading(file));
    if (!h.Valid()) {
        const DWORD error = GetLastError();
        if (IsMissing(error)) return {};
        Fail(error, "CreateFileW");
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.Get(), &info)) Fail(GetLastError(), "GetFileInformationByHandle");
    if (GetFileType(h.Get()) != FILE_TYPE_DISK) Fail(ERROR_INVALID_FUNCTION, "GetFileType");
    FileContents contents;
    contents.status = ToStatus(info);
    contents.bytes = ReadFrom(h.Get(), contents.status.size, limit);
    return contents;
}

// A link is followed for writing only where it gives its owner nothing: where the
// owners can be read, it must be ours, the system's, or its target's owner's.
fs::path ResolveLinksForWriting(const fs::path& file) {
    if (!IsReparsePoint(file)) return file;
    std::vector<std::vector<BYTE>> linkOwners;
    fs::path target = file;
    bool readEveryHop = true;
    for (int n = 0; n < 40 && IsReparsePoint(target); ++n) {
        std::vector<BYTE> owner;
        if (OwnerOf(target, true, owner)) linkOwners.push_back(std::move(owner));
        std::error_code ec;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) {
            readEveryHop = false;  // a junction or another kind the library cannot read
            break;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    if (const std::optional<fs::path> final = FinalPath(file)) {
        target = *final;
    } else if (!readEveryHop) {
        std::error_code ec;
        target = fs::weakly_canonical(file, ec);
        if (ec) throw std::system_error(ec, "canonical");
    }
    std::vector<BYTE> me, targetOwner;
    const bool knowMe = CurrentUser(me);
    const bool knowTarget = OwnerOf(target, false, targetOwner);
    for (std::vector<BYTE>& owner : linkOwners) {
        if ((knowMe && EqualSid(owner.data(), me.data())) || IsSystemOwner(owner) ||
            (knowTarget && EqualSid(owner.data(), targetOwner.data()))) {
            continue;
        }
        throw ForeignLink("it is a link made by another user to a file that user does not own");
    }
    return target;
}

namespace {

struct Target {
    fs::path path;
    bool exists = false;
};

Target Examine(const fs::path& file) {
    Target t;
    t.path = ResolveLinksForWriting(file);
    const DWORD attributes = GetFileAttributesW(t.path.c_str());
    t.exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!t.exists && !IsMissing(GetLastError())) Fail(GetLastError(), "GetFileAttributesW");
    if (t.exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        Fail(ERROR_ACCESS_DENIED, "GetFileAttributesW");
    }
    return t;
}

}  // namespace

void CheckReplaceable(const fs::path& file) {
    const Target target = Examine(file);
    if (!target.exists) return;
    Win32Handle h(OpenForReading(target.path));
    if (!h.Valid()) Fail(GetLastError(), "CreateFileW");
    RefuseIfHeld(target.path);
}

FileStatus ReplaceContents(const fs::path& file, const Pieces& bytes, const Basis& basis) {
    const Target t = Examine(file);
    // From here on every name is one in the folder held, whatever happens to the
    // names on the way to it.
    const HeldFolder folder(t.path.has_parent_path() ? t.path.parent_path() : fs::path(L"."));
    // The rule of links once more, now that the folder they led into is held: a
    // folder swapped between the first look and the hold is caught here.
    if (t.path != file) folder.ExpectHolds(ResolveLinksForWriting(file));
    const fs::path target = folder.PathOf(t.path.filename());
    const bool exists = t.exists;
    if (exists) RefuseIfHeld(target);
    // Beside a missing file a leftover may be the only copy of the old one: it stays.
    if (exists) RemoveLeftovers(folder, target);
    fs::path tempName, backupName;
    Win32Handle temp(CreateTemp(folder, target, tempName));
    if (!temp.Valid()) {
        const DWORD error = GetLastError();
        if (!exists || error != ERROR_ACCESS_DENIED) Fail(error, "CreateFileW");
        return WriteInPlace(folder, target, Joined(bytes), basis);
    }
    try {
        WriteTemp(temp.Get(), bytes);
        if (!temp.Close()) Fail(GetLastError(), "CloseHandle");
        // The checks come after the slow work, right before the replacement.
        const FileStatus checked =
            ExpectSettled([&target](std::string_view expected) { return LookByName(target, expected); }, basis);
        folder.ExpectStillThere();
        if (exists) {
            Win32Handle made(CreateTemp(folder, target, backupName));
            if (!made.Valid() || !made.Close()) Fail(GetLastError(), "CreateFileW");
            SwapLooking(tempName, backupName, target, checked, basis.bytes, bytes);
        } else {
            Swap(tempName, target, exists);
        }
    } catch (...) {
        temp.Close();
        DeleteFileW(tempName.c_str());
        if (!backupName.empty() && IsThere(target)) DeleteFileW(backupName.c_str());
        throw;
    }
    return StatusOf(target);
}

}  // namespace ini_platform
