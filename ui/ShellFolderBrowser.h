#pragma once
#include <optional>

#include <QString>

class QWidget;

// The shell's own folder browser (Windows): file-system folders only, starting
// at the desktop, with `title` as its instruction above the folder tree.
class ShellFolderBrowser {
public:
    // The folder picked, or nothing when the user cancelled or the pick has no
    // path in the file system.
    static std::optional<QString> Pick(QWidget* owner, const QString& title);
};
