/*
 * Points three slots of the executable's import table at wrappers, which may run an armed action
 * and then pass the call on unchanged to the real function. BeforeNext installs the wrappers on
 * first use, then arms one step, name part and action in place of whatever was armed before.
 * RunPendingFor takes the action out under the mutex once step and name match, so it runs at most
 * once. The real addresses are saved before anything is armed.
 */
#include "BeforePlacing.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

std::mutex guard;
Placing watchedStep = Placing::NewFile;
std::wstring watched;
std::function<void()> pending;

using ReplaceFn = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID);
using MoveFn = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
using CreateFn = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
ReplaceFn realReplace = nullptr;
MoveFn realMove = nullptr;
CreateFn realCreate = nullptr;

void RunPendingFor(Placing step, LPCWSTR newName) {
    std::function<void()> action;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!pending || step != watchedStep || newName == nullptr ||
            std::wstring(newName).find(watched) == std::wstring::npos) {
            return;
        }
        // Emptied first and called outside the lock: the action may itself create or move files
        // through the wrappers, which would otherwise lock the same mutex again or start the
        // action twice.
        action = std::exchange(pending, nullptr);
    }
    action();
}

BOOL WINAPI Replace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                    LPVOID reserved) {
    RunPendingFor(Placing::Replacement, replaced);
    return realReplace(replaced, replacement, backup, flags, exclude, reserved);
}

BOOL WINAPI Move(LPCWSTR from, LPCWSTR to, DWORD flags) {
    RunPendingFor(Placing::Replacement, to);
    return realMove(from, to, flags);
}

HANDLE WINAPI Create(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                     DWORD flags, HANDLE model) {
    if (disposition == CREATE_NEW) RunPendingFor(Placing::NewFile, name);
    return realCreate(name, access, share, security, disposition, flags, model);
}

// The import table entry of this executable through which its code calls `name`.
void** ImportSlot(const char* name) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        // The loader overwrites FirstThunk with addresses while OriginalFirstThunk keeps the
        // names, so both are walked in step: the third name belongs to the third slot.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0) {
                return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
    }
    return nullptr;
}

template <typename Function>
void Redirect(const char* name, Function replacement, Function& real) {
    void** slot = ImportSlot(name);
    if (slot == nullptr) std::abort();
    DWORD was = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) std::abort();
    // The old address is saved before the slot changes, since the replacement forwards its calls
    // to it.
    real = reinterpret_cast<Function>(*slot);
    *slot = reinterpret_cast<void*>(replacement);
    VirtualProtect(slot, sizeof *slot, was, &was);
}

void RedirectOnce() {
    static std::once_flag once;
    // A second pass would save the replacement itself as the real function, and its calls would
    // then recurse without end.
    std::call_once(once, [] {
        Redirect("ReplaceFileW", &Replace, realReplace);
        Redirect("MoveFileExW", &Move, realMove);
        Redirect("CreateFileW", &Create, realCreate);
    });
}

}  // namespace

// A null action disarms the hook, as RunPendingFor returns at once when nothing is pending.
void BeforeNext(Placing step, const std::wstring& nameContaining, std::function<void()> action) {
    RedirectOnce();
    const std::lock_guard<std::mutex> lock(guard);
    watchedStep = step;
    watched = nameContaining;
    pending = std::move(action);
}
