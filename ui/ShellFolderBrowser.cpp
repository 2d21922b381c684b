#include "ui/ShellFolderBrowser.h"

#include <string>

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace {

// The browser needs COM on this thread; Qt's Windows platform has started it
// already, other platforms (offscreen) have not.
class ComScope {
public:
    ComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (started_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool started_;
};

// Only Qt's Windows platform has real window handles to own the browser.
HWND OwnerHandle(QWidget* owner) {
    if (!owner || QGuiApplication::platformName() != QLatin1String("windows")) return nullptr;
    return reinterpret_cast<HWND>(owner->window()->winId());
}

}  // namespace

std::optional<QString> ShellFolderBrowser::Pick(QWidget* owner, const QString& title) {
    const ComScope com;
    const std::wstring instruction = title.toStdWString();
    wchar_t displayName[MAX_PATH + 1] = {};  // filled by the shell, not used
    BROWSEINFOW info = {};
    info.hwndOwner = OwnerHandle(owner);
    info.pidlRoot = nullptr;  // the desktop
    info.pszDisplayName = displayName;
    info.lpszTitle = instruction.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (!item) return std::nullopt;
    wchar_t path[MAX_PATH + 1] = {};
    const bool converted = SHGetPathFromIDListW(item, path) != FALSE;
    CoTaskMemFree(item);
    if (!converted) return std::nullopt;
    return QString::fromWCharArray(path);
}
