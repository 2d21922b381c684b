#pragma once
#include <filesystem>
#include <functional>

#include <QString>

#include "config/FolderLock.h"

class QStatusBar;
class QWidget;
class SectionsGone;

// The server folder a window works on: found in the start folder or asked for at
// the first show, locked while it is worked on so that a second editor is warned,
// and read through the window's load. The window keeps the modems; this keeps
// which folder they came from.
class FolderOpener {
public:
    // Reads the folder just taken into the window; false when it did not load
    // (the window has said why).
    using Load = std::function<bool()>;

    // `window` asks the questions and says in `status` what the folder is;
    // `startFolder` is the program's first argument, or empty for the current
    // directory.
    FolderOpener(QWidget* window, QStatusBar* status, const QString& startFolder, Load load);
    FolderOpener(const FolderOpener&) = delete;
    FolderOpener& operator=(const FolderOpener&) = delete;

    // A start folder that holds both files is taken as it is, without a question;
    // one that does not load is given up, and the first show asks for another.
    void OpenStartFolder();
    // Asks until a folder loads; false when the user gave none.
    bool AskUntilOpened();

    bool IsOpen() const { return !shown_.isEmpty(); }
    // The folder as the system names it: a name in another code page keeps its bytes.
    const std::filesystem::path& Path() const { return path_; }
    // The folder as the user gave it, which is what the window shows.
    const QString& Shown() const { return shown_; }
    // What the status line says when no hint is shown.
    QString StatusText() const;

    // Said once, when the folder is loaded; the next hint takes the line back.
    void NoteForeignLink() const;
    // A file lost sections to another program: every save would refuse, so the
    // user may read the folder again, dropping what was not saved. True when the
    // user chose to.
    bool AskReload(const SectionsGone& gone) const;

private:
    // False when the load failed or the user would rather choose another folder.
    bool Open(const std::filesystem::path& folder, const QString& shown);
    // Takes the folder's lock; false when another editor holds it and the user
    // would rather choose another folder.
    bool Take(const std::filesystem::path& folder, const QString& shown);
    bool OpenHeldAnyway(const QString& folder, const FolderHolder& holder) const;
    void NoteLock() const;
    void Forget();

    QWidget* window_;
    QStatusBar* status_;
    QString startFolder_;
    Load load_;
    // One folder in the two forms it is needed in, set and cleared together: the
    // path keeps bytes that no text holds, the text keeps the user's spelling.
    std::filesystem::path path_;
    QString shown_;
    // Held while the folder is worked on, so that a second editor is warned.
    FolderLock lock_;
    FolderLock::Outcome lockOutcome_ = FolderLock::Outcome::Taken;
};
