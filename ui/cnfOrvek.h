#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "config/FolderSnapshot.h"
#include "config/ModemList.h"
#include "config/SharedChannel.h"
#include "port/PortList.h"
#include "port/PortPlaces.h"
#include "ui/WaitCursor.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QTimer;
class Cp1251Validator;
class FieldBinder;
class FolderOpener;
class RefusalNotice;
class SaveRefusal;
class SectionsGone;

namespace Ui {
class TForm1;
}

// The main window: the modem list on the left, the editing form of the selected
// modem on the right. Every change a control reports goes straight into the
// selected entry; nothing reaches the disk before a save. The form's binding to
// the entry is the FieldBinder's, the folder and its lock the FolderOpener's; the
// window keeps the list and runs the commands.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `ports`: where the serial ports are looked for (the real system's in the
    // program). `startFolder`, when given (the program's first argument), is
    // looked in instead of the current directory.
    explicit TForm1(PortPlaces ports, QWidget* parent = nullptr, const QString& startFolder = QString());
    ~TForm1() override;

    const ModemList& Modems() const { return modems_; }
    // The server folder in use, as the user gave it; empty while there is none.
    const QString& ServerPath() const;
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
    void PrepareStatusLine();
    void AttachValidator(QLineEdit* edit);
    void FormCreate();
    void FitToFont();
    void ConnectBindings();
    void ConnectCommands();

    // The one place where failures of the core are caught and shown.
    void Guarded(const std::function<void()>& body);

    // List and selection
    void RebuildList();
    void AppendListItem(const QString& name);
    void RemoveListItem(int pos);
    void SyncListSelection();
    int ListSelectedRow() const;
    void SelectEntry(int pos);
    void ShowSelected();
    void ShowEntry(int pos);

    // Storing
    void Store(int field, const QString& text);
    void StoreName(const QString& name);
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
    void OfferReload(const SectionsGone& gone);
    void ReloadFolder();
    void WarnPortLimit();

    // Keys
    bool IsExitChord(const QKeyEvent* key) const;
    bool BelongsHere(QObject* watched) const;
    bool OnEnter();

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<FieldBinder> binder_;
    std::unique_ptr<FolderOpener> folder_;
    QTimer* Timer1 = nullptr;
    Cp1251Validator* validator_ = nullptr;
    RefusalNotice* refusal_ = nullptr;
    // The last save's result, at the right of the status line, where the hints
    // of the controls under the mouse do not replace it.
    QLabel* saveResult_ = nullptr;

    ModemList modems_;
    PortList ports_;
    PortPlaces portPlaces_;
    WaitCursor waitCursor_;
    // Why the folder did not load; while it is set, saving is refused.
    QString loadError_;
    // What the last load or save found in the folder's files: what saves hold them to.
    FolderSnapshot seen_;
    int MaxPortIndex = -1;
    bool syncingList_ = false;
    bool shownOnce_ = false;
};
