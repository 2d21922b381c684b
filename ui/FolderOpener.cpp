#include "ui/FolderOpener.h"

#include <string>
#include <utility>

#include <QDir>
#include <QPushButton>
#include <QStatusBar>

#include "config/FolderCheck.h"
#include "config/ModemConfig.h"
#include "config/NoticeWording.h"
#include "ini/SectionsGone.h"
#include "ui/FolderMemory.h"
#include "ui/FolderPath.h"
#include "ui/Path.h"
#include "ui/PlainMessageBox.h"
#include "ui/ReloadQuestion.h"
#include "ui/WindowWording.h"

namespace {

// A warning with two answers, the safe one the default and Escape's, so that a key
// pressed without reading takes no risk (Enter is what saves in this window).
bool ChoseRisk(QWidget* window, const QString& text, const QString& risk, const QString& safe) {
    PlainMessageBox box(QMessageBox::Warning, window->windowTitle(), text, QMessageBox::NoButton, window);
    QPushButton* taken = box.addButton(risk, QMessageBox::AcceptRole);
    QPushButton* kept = box.addButton(safe, QMessageBox::RejectRole);
    box.setDefaultButton(kept);
    box.setEscapeButton(kept);
    box.exec();
    return box.clickedButton() == taken;
}

}  // namespace

FolderOpener::FolderOpener(QWidget* window, QStatusBar* status, const QString& startFolder, Load load)
    : window_(window), status_(status), startFolder_(startFolder), load_(std::move(load)) {}

void FolderOpener::OpenStartFolder() {
    const FolderCheck check = ValidateServerFolder(startFolder_.isEmpty() ? "." : startFolder_.toStdString());
    if (!check.isServerFolder) return;
    // The system's own path: a folder named in another code page keeps its bytes.
    const std::filesystem::path folder =
        startFolder_.isEmpty() ? std::filesystem::current_path()
                               : std::filesystem::absolute(PathFromText(QString::fromStdString(check.folder)));
    if (!Open(folder, PathText(folder))) Forget();
}

// A folder that does not load is not worked on: the dialog asks again until one
// loads or the user cancels.
bool FolderOpener::AskUntilOpened() {
    for (;;) {
        const QString folder = AskServerFolder(window_, startFolder_.isEmpty() ? FolderMemory::Recall() : startFolder_);
        if (folder.isEmpty()) {
            Forget();
            return false;
        }
        if (Open(PathFromText(folder), folder)) return true;
    }
}

bool FolderOpener::Open(const std::filesystem::path& folder, const QString& shown) {
    if (!Take(folder, shown)) return false;
    path_ = folder;
    shown_ = shown;
    status_->showMessage(StatusText());
    NoteLock();
    if (!load_()) {
        lock_.Release();
        return false;
    }
    if (!LostBytesOfTheName(shown)) FolderMemory::Remember(shown);
    return true;
}

void FolderOpener::Forget() {
    path_.clear();
    shown_.clear();
}

bool FolderOpener::Take(const std::filesystem::path& folder, const QString& shown) {
    FolderLock lock;
    const FolderLock::Outcome outcome = lock.Take(folder);
    const bool held = outcome == FolderLock::Outcome::HeldByAnother;
    if (held && !OpenHeldAnyway(shown, lock.Holder())) return false;
    lock_ = std::move(lock);
    lockOutcome_ = outcome;
    return true;
}

// Two editors on one folder each write their own list over the other's.
bool FolderOpener::OpenHeldAnyway(const QString& folder, const FolderHolder& holder) const {
    const QString text =
        QString::fromStdString(NoticeWording::FolderHeld(QDir::toNativeSeparators(folder).toStdString(), holder)) +
        QStringLiteral("\n\n") + WindowWording::FolderHeldRisk();
    return ChoseRisk(window_, text, WindowWording::OpenAnywayButton(), WindowWording::ChooseOtherFolderButton());
}

// A folder without a lock is said once, when it is opened; the next hint takes the
// line back. A folder another editor holds stays said beside the folder.
void FolderOpener::NoteLock() const {
    if (lockOutcome_ == FolderLock::Outcome::Unavailable) status_->showMessage(WindowWording::FolderNotLocked());
}

QString FolderOpener::StatusText() const {
    if (lockOutcome_ != FolderLock::Outcome::HeldByAnother) return shown_;
    return WindowWording::FolderAlsoOpenElsewhere(shown_);
}

void FolderOpener::NoteForeignLink() const {
    const std::filesystem::path link = ForeignLinkIn(path_);
    if (!link.empty()) status_->showMessage(WindowWording::ForeignLink(PathText(link)));
}

// Reading again drops the edits; keeping them is the safe answer.
bool FolderOpener::AskReload(const SectionsGone& gone) const {
    return ChoseRisk(window_, ReloadQuestion::Text(PathText(gone.File()), gone), ReloadQuestion::ReloadButton(),
                     ReloadQuestion::KeepButton());
}
