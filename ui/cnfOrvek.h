#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "config/FolderLock.h"
#include "config/FolderSnapshot.h"
#include "config/ModemList.h"
#include "config/SharedChannel.h"
#include "port/PortList.h"
#include "port/PortPlaces.h"
#include "ui/FieldBinding.h"
#include "ui/WaitCursor.h"

class QButtonGroup;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTimer;
class Cp1251Validator;
class RefusalNotice;
class SaveRefusal;
class SectionsGone;

namespace Ui {
class TForm1;
}

// The main window: the modem list on the left, the editing form of the selected
// modem on the right. Every change a control reports goes straight into the
// selected entry; nothing reaches the disk before a save.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `ports`: where the serial ports are looked for (the real system's in the
    // program). `startFolder`, when given (the program's first argument), is
    // looked in instead of the current directory.
    explicit TForm1(PortPlaces ports, QWidget* parent = nullptr, const QString& startFolder = QString());
    ~TForm1() override;

    const ModemList& Modems() const { return modems_; }
    const QString& ServerFolder() const { return ServerPath; }
    int PortLimit() const { return MaxPortIndex + 1; }

public slots:
    void LoadConfig();
    void actSaveExecute();
    void Timer1Timer();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void FormResize();
    void AppHint(const QString& hint);
    void ListView1SelectItem();
    void btnAddClick();
    void btnDelClick();
    void btnPreteritionClick();
    void actCheckExecute();
    void actAboutExecute();

private:
    // Set-up
    void ArrangeWindow();
    void PrepareControls();
    void AttachValidator(QLineEdit* edit);
    void FormCreate();
    void FitToFont();
    void BindFields();
    void ConnectBindings();
    void ConnectBinding(const FieldBinding& binding);
    void ConnectCommands();
    void LookInStartFolder();

    // The one place where failures of the core are caught and shown.
    void Guarded(const std::function<void()>& body);
    // Takes the folder, shown as `shown`, and loads it; false when the load failed
    // (the error box has said why).
    bool OpenFolder(const std::filesystem::path& folder, const QString& shown);
    // Takes the folder's lock; false when another editor holds it and the user
    // would rather choose another folder.
    bool TakeFolder(const std::filesystem::path& folder, const QString& shown);
    bool OpenHeldFolderAnyway(const QString& folder, const FolderHolder& holder);
    void NoteFolderLock();
    // The folder as the status line shows it without a hint.
    QString FolderText() const;
    void NoteForeignLink();

    // List and selection
    std::filesystem::path FolderPath() const;
    void RebuildList();
    void AppendListItem(const QString& name);
    void RemoveListItem(int pos);
    void SyncListSelection();
    int ListSelectedRow() const;
    void SelectEntry(int pos);
    void ShowSelected();

    // Showing an entry
    void ShowEntry(int pos);
    void ShowField(const FieldBinding& binding, const std::string& value);
    void ShowDefault(const FieldBinding& binding, int ordinal);
    void ShowFlowControl(int item);
    void ApplyChoice(QComboBox* box, int index);

    // Storing
    void Store(int field, const QString& text);
    void StoreChoice(const FieldBinding& binding, int index);
    void StoreName(const QString& name);
    void StoreShownChoices();
    void CompleteLineType();
    // An edit the list took: the last save's result no longer applies, nor a
    // refusal of what was typed before.
    void NoteEdit();
    void ShowSaveResult(const QString& result);

    // Commands
    void SetDefaults(const QString& name, int ordinal);
    bool ConfirmDelete(const QString& name);
    bool ConfirmSharedChannels(const std::vector<SharedChannel>& shared);
    QString RefusalText(const SaveRefusal& refusal) const;
    // A refused save: said in the status line and in the error box.
    void RefuseSave(const QString& message);
    // A file lost sections to another program: every save would refuse, so the
    // user may read the folder again, dropping what was not saved.
    void OfferReload(const SectionsGone& gone);
    void ReloadFolder();
    void WarnPortLimit();

    // Enabling
    void EnableWithLabel(QWidget* control, bool enabled);

    // Keys
    bool IsExitChord(const QKeyEvent* key) const;
    bool BelongsHere(QObject* watched) const;
    bool OnEnter();
    void NoteLineTypeKey(QObject* watched, const QKeyEvent* key);

    std::unique_ptr<Ui::TForm1> ui;
    QButtonGroup* flowGroup_ = nullptr;
    QTimer* Timer1 = nullptr;
    Cp1251Validator* validator_ = nullptr;
    RefusalNotice* refusal_ = nullptr;
    // The last save's result, at the right of the status line, where the hints
    // of the controls under the mouse do not replace it.
    QLabel* saveResult_ = nullptr;
    // Every field, in field order, with the control that edits it: what showing,
    // storing, defaults, the validators and enabling go through.
    std::vector<FieldBinding> bindings_;
    // Enabled, as the fields are, only while an entry is selected.
    std::vector<QWidget*> unboundNeedingEntry_;
    std::unordered_map<const QWidget*, QLabel*> labelOf_;

    ModemList modems_;
    PortList ports_;
    PortPlaces portPlaces_;
    WaitCursor waitCursor_;
    QString ServerPath;
    QString startFolder_;
    std::filesystem::path folder_;  // what ServerPath shows, as the system names it
    // Why the folder did not load; while it is set, saving is refused.
    QString loadError_;
    // What the last load or save found in the folder's files: what saves hold them to.
    FolderSnapshot seen_;
    // Held while the folder is worked on, so that a second editor is warned.
    FolderLock folderLock_;
    FolderLock::Outcome lockOutcome_ = FolderLock::Outcome::Taken;
    int MaxPortIndex = -1;
    bool syncingList_ = false;
    bool shownOnce_ = false;
    bool lineTypeDeleting_ = false;
};
