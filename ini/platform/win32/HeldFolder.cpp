#include "ini/platform/win32/HeldFolder.h"

#include <system_error>

namespace fs = std::filesystem;

namespace ini_platform {
namespace {

// Sharing reading and writing but not deletion: whoever would rename or delete the
// folder (both need DELETE access) is refused while we hold it. Only an open for
// some data access takes part in sharing: one for attributes alone would not keep
// anybody out.
constexpr DWORD kShareAllButDeletion = FILE_SHARE_READ | FILE_SHARE_WRITE;

[[noreturn]] void Fail(DWORD error, const char* what) {
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

HANDLE OpenFolder(const wchar_t* name, DWORD access, DWORD flags) {
    return CreateFileW(name, access | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAllButDeletion, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// Listing where we may; a folder we may only pass through is held for that.
HANDLE OpenFolderToHold(const wchar_t* name, DWORD flags) {
    const HANDLE h = OpenFolder(name, FILE_LIST_DIRECTORY, flags);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return h;
    return OpenFolder(name, FILE_TRAVERSE, flags);
}

std::uint64_t IndexOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

BY_HANDLE_FILE_INFORMATION InfoOf(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) Fail(GetLastError(), "GetFileInformationByHandle");
    return info;
}

// Where the volume's part of a resolved path ends: "\\?\C:\", "\\?\UNC\server\share\",
// "\\?\Volume{...}\". Nothing above that can be renamed.
std::size_t RootLength(const std::wstring& path) {
    const std::wstring unc = L"\\\\?\\UNC\\";
    std::size_t at = path.starts_with(unc) ? unc.size() : 4;
    const int components = path.starts_with(unc) ? 2 : 1;
    for (int n = 0; n < components && at != std::wstring::npos; ++n) {
        at = path.find(L'\\', at);
        if (at != std::wstring::npos) ++at;
    }
    return at == std::wstring::npos ? path.size() : at;
}

[[noreturn]] void Moved() { Fail(ERROR_PATH_NOT_FOUND, "the folder was moved during the save"); }

}  // namespace

std::wstring FinalPathOf(HANDLE h) {
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), 0);
    if (length >= name.size()) {
        name.resize(length + 1);
        length = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), 0);
    }
    if (length == 0) Fail(GetLastError(), "GetFinalPathNameByHandleW");
    if (length >= name.size()) Fail(ERROR_BUFFER_OVERFLOW, "GetFinalPathNameByHandleW");
    name.resize(length);
    return name;
}

HeldFolder::HeldFolder(const fs::path& folder) : folder_(OpenFolderToHold(folder.c_str(), 0)) {
    if (!folder_.Valid()) Fail(GetLastError(), "CreateFileW");
    const BY_HANDLE_FILE_INFORMATION info = InfoOf(folder_.Get());
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) Fail(ERROR_DIRECTORY, "CreateFileW");
    volume_ = info.dwVolumeSerialNumber;
    index_ = IndexOf(info);
    path_ = FinalPathOf(folder_.Get());
    HoldFoldersAbove();
    // A folder above renamed before we held it: the path leads elsewhere now.
    ExpectStillThere();
}

// Each folder above, as itself (a reparse point is not followed): the resolved path
// holds none, so one found there now is a swap made since.
void HeldFolder::HoldFoldersAbove() {
    for (std::size_t end = path_.find(L'\\', RootLength(path_)); end != std::wstring::npos;
         end = path_.find(L'\\', end + 1)) {
        const std::wstring above = path_.substr(0, end);
        auto h = std::make_unique<Win32Handle>(OpenFolderToHold(above.c_str(), FILE_FLAG_OPEN_REPARSE_POINT));
        // One we may not open is left to the file system's own rule: NTFS renames no
        // folder while anything inside it is open.
        if (!h->Valid()) continue;
        if (InfoOf(h->Get()).dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) Moved();
        above_.push_back(std::move(h));
    }
}

fs::path HeldFolder::PathOf(const fs::path& name) const {
    const bool endsInSeparator = !path_.empty() && path_.back() == L'\\';
    return fs::path(path_ + (endsInSeparator ? L"" : L"\\") + name.wstring());
}

void HeldFolder::ExpectStillThere() const {
    if (!IsAt(path_)) Moved();
}

void HeldFolder::ExpectHolds(const fs::path& file) const {
    if (!file.has_parent_path() || !IsAt(file.parent_path().wstring())) Moved();
}

bool HeldFolder::IsAt(const std::wstring& path) const {
    Win32Handle now(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    return now.Valid() && GetFileInformationByHandle(now.Get(), &info) && info.dwVolumeSerialNumber == volume_ &&
           IndexOf(info) == index_ && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace ini_platform
