#include "ui/cnfOrvek.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QTreeWidget>

#include "config/ModemCheckSettings.h"
#include "config/ModemConfig.h"
#include "config/ModemDefaults.h"
#include "config/NoticeWording.h"
#include "config/SaveRefusal.h"
#include "ini/IniError.h"
#include "ini/SectionsGone.h"
#include "port/Port.h"
#include "ui/About.h"
#include "ui/AccessibleNames.h"
#include "ui/AppSetup.h"
#include "ui/Cp1251Validator.h"
#include "ui/ErrorBox.h"
#include "ui/FieldBinder.h"
#include "ui/FieldMenu.h"
#include "ui/FolderOpener.h"
#include "ui/FormFit.h"
#include "ui/ModemCheckDialog.h"
#include "ui/PlainMessageBox.h"
#include "ui/PortBox.h"
#include "ui/PortHints.h"
#include "ui/RefusalNotice.h"
#include "ui/SaveRefusalText.h"
#include "ui/SaveReport.h"
#include "ui/SpinEdit.h"
#include "ui/WindowWording.h"
#include "ui_cnfOrvek.h"

namespace {

constexpr int kClientWidth = 605;
constexpr int kClientHeight = 443;
constexpr int kStatusHeight = 19;
constexpr int kTimerIntervalMs = 100;
constexpr int kConnectTimeMax = 255;
constexpr int kCountMax = 999;
constexpr int kGroupInset = 3;  // a label inside a group keeps clear of its frame line
constexpr int kPairGap = 6;     // between the prefix field and the suffix label

QString Q(const std::string& text) { return QString::fromStdString(text); }

void AddItems(QComboBox* box, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) box->addItem(Q(text));
    box->setCurrentIndex(0);
}

QComboBox* ComboOf(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* box = qobject_cast<QComboBox*>(widget)) return box;
    }
    return nullptr;
}

}  // namespace

TForm1::TForm1(PortPlaces ports, QWidget* parent, const QString& startFolder)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), portPlaces_(std::move(ports)) {
    ui->setupUi(this);
    folder_ = std::make_unique<FolderOpener>(this, ui->StatusBar1, startFolder, [this] {
        LoadConfig();
        return loadError_.isEmpty();
    });
    ArrangeWindow();
    PrepareControls();
    AccessibleNames::Apply(this);
    FormCreate();
    FitToFont();
    ConnectBindings();
    ConnectCommands();
    Guarded([this] { folder_->OpenStartFolder(); });
    Timer1Timer();
}

// Closing the window moves the focus, and the controls report that (an edited
// line type, a spin edit put in range) after the form's members are gone.
TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

// ---------------------------------------------------------------- set-up

void TForm1::ArrangeWindow() {
    // A fixed border: on Windows a window without the fixed-size hint gets a
    // frame that drags to any size, whatever its size limits say.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The status line lies inside the client area, the menu above it.
    ui->centralwidget->setFixedSize(kClientWidth, kClientHeight - kStatusHeight);
    ui->StatusBar1->setFixedHeight(kStatusHeight);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->btnSave->setDefault(true);  // the look only: Enter is handled in eventFilter
    addActions({ui->actSave, ui->actCheck, ui->actExit, ui->actAbout});
    adjustSize();
    CentreOnScreen(this, this);
}

void TForm1::PrepareControls() {
    QPalette palette = ui->ListView1->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    ui->ListView1->setPalette(palette);

    AddItems(ui->cmbSpede, kBaudTexts);
    AddItems(ui->ComboBox4, kLineTexts);
    AddItems(ui->ComboBox3, kModeTexts);
    ui->ComboBox4->setCompleter(nullptr);  // completes to the item's own text, see FieldBinder::CompleteLineType

    ui->spnTime->SetRange(0, kConnectTimeMax);
    ui->SpinEdit1->SetRange(0, kCountMax);
    ui->LabeledEdit1->SetRange(0, kCountMax);
    ui->spnTime->setText(Q(MissingOnLoadValue(fConnectTime)));
    ui->SpinEdit1->setText(Q(MissingOnLoadValue(fRingCount)));
    ui->LabeledEdit1->setText(Q(MissingOnLoadValue(fCheckLineTime)));

    binder_ = std::make_unique<FieldBinder>(*ui, this);
    validator_ = new Cp1251Validator(this);
    PrepareStatusLine();
    for (QLineEdit* edit : binder_->TypedEdits()) AttachValidator(edit);
    // An edit keeps no more than its limit of a text it is given, and the binding
    // would store the cut text: none is shorter than what the files can hold.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setMaxLength(std::numeric_limits<int>::max());
}

// Beside the hints: a refusal of what was typed, and the last save's result.
void TForm1::PrepareStatusLine() {
    refusal_ = new RefusalNotice(this, ui->StatusBar1);
    saveResult_ = new QLabel(ui->StatusBar1);
    saveResult_->setObjectName(QStringLiteral("saveResult"));
    saveResult_->setTextFormat(Qt::PlainText);
    ui->StatusBar1->addPermanentWidget(saveResult_);
    saveResult_->hide();
}

void TForm1::AttachValidator(QLineEdit* edit) {
    edit->setValidator(validator_);
    connect(edit, &QLineEdit::inputRejected, this, [this, edit] { refusal_->Show(edit, validator_->RefusalText()); });
}

void TForm1::FormCreate() {
    setWindowTitle(ApplicationTitle());
    Guarded([this] {
        const auto showWait = [this](bool probing) { probing ? waitCursor_.Start() : waitCursor_.Stop(); };
        SelectComPort(kFirstComPort, ports_, portPlaces_, showWait);
    });
    PortBox::Fill(ui->cmbPort, ports_);
    new PortHints(
        ui->cmbPort, portPlaces_, [this](const QString& hint) { AppHint(hint); }, this);
    MaxPortIndex = ui->cmbPort->count() - 1;
    qApp->installEventFilter(this);  // Enter and Ctrl+X, wherever the focus is
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
}

// The design's places were made for "MS Sans Serif"; the system's own sans is
// wider and its group captions taller.
void TForm1::FitToFont() {
    FormFit::FitGroup(ui->GroupBox1);
    const int inset = ui->GroupBox1->contentsRect().left() + kGroupInset;
    FormFit::FitLeftLabel(ui->LabeledEdit4Label, ui->LabeledEdit4, inset);
    FormFit::FitLeftLabel(ui->LabeledEdit5Label, ui->LabeledEdit5,
                          std::max(ui->LabeledEdit5Label->x(), ui->LabeledEdit4->geometry().right() + kPairGap));
    FormFit::FitGroup(ui->GroupBox2);
    FormFit::FitGroup(ui->RadioGroup1);
    FormFit::FitCaptions({ui->chbFix, ui->CheckBox2});
    FormFit::FitCaption(ui->Label8, ui->spnTime->x(), ui->spnTime->geometry().right());
    FormFit::FitPortRow(ui->cmbPort, ui->Label3, ui->cmbSpede, ui->Label1, ui->txtModem,
                        ui->LabeledEdit3->geometry().right());
}

// Connected with the window as context: its end disconnects them all at once.
void TForm1::ConnectBindings() {
    connect(ui->ListView1, &QTreeWidget::itemSelectionChanged, this, &TForm1::ListView1SelectItem);
    connect(ui->txtModem, &QLineEdit::textChanged, this, &TForm1::StoreName);
    binder_->Connect(this, [this](int field, const QString& text) { Store(field, text); });
}

void TForm1::ConnectCommands() {
    connect(ui->btnAdd, &QPushButton::clicked, this, &TForm1::btnAddClick);
    connect(ui->btnDel, &QPushButton::clicked, this, &TForm1::btnDelClick);
    connect(ui->btnPreterition, &QPushButton::clicked, this, &TForm1::btnPreteritionClick);
    connect(ui->btnSave, &QPushButton::clicked, ui->actSave, &QAction::trigger);
    connect(ui->btnExit, &QPushButton::clicked, ui->actExit, &QAction::trigger);
    connect(ui->btnCheck, &QPushButton::clicked, ui->actCheck, &QAction::trigger);
    connect(ui->actCheck, &QAction::triggered, this, &TForm1::actCheckExecute);
    connect(ui->actSave, &QAction::triggered, this, &TForm1::actSaveExecute);
    connect(ui->actExit, &QAction::triggered, this, &QWidget::close);
    connect(ui->actAbout, &QAction::triggered, this, &TForm1::actAboutExecute);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Queued, so the window is on the screen before the folder dialog covers it.
    QMetaObject::invokeMethod(this, &TForm1::FormResize, Qt::QueuedConnection);
}

// Named as the design names it, for the first resize it ran on; the first show queues it, once.
void TForm1::FormResize() {
    if (folder_->IsOpen()) return;
    Guarded([this] {
        if (!folder_->AskUntilOpened()) close();
    });
}

void TForm1::Guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        ErrorBox::Show(this, QString::fromStdString(error.what()));
    } catch (...) {
        ErrorBox::Show(this, WindowWording::UnknownError());
    }
}

// ---------------------------------------------------------------- load, save, status

void TForm1::LoadConfig() {
    loadError_.clear();
    Guarded([this] {
        try {
            seen_ = LoadModems(modems_, folder_->Path());
        } catch (const IniError& error) {
            loadError_ = Q(error.what());
            throw;
        }
        folder_->NoteForeignLink();
        RebuildList();
        SyncListSelection();
        ShowSelected();
    });
}

// Nothing is saved into a folder whose files did not load: the list does not show
// what they hold, and a save would overwrite it.
void TForm1::actSaveExecute() {
    if (!loadError_.isEmpty()) {
        RefuseSave(loadError_);
        return;
    }
    Guarded([this] {
        const auto confirm = [this](const std::vector<SharedChannel>& shared) { return ConfirmSharedChannels(shared); };
        try {
            if (!SaveModems(modems_, folder_->Path(), seen_, confirm)) return;
        } catch (const SaveRefusal& refusal) {
            RefuseSave(RefusalText(refusal));
            return;
        } catch (const SectionsGone& gone) {
            ShowSaveResult(SaveReport::Refused());
            OfferReload(gone);
            return;
        } catch (...) {
            ShowSaveResult(SaveReport::Refused());
            throw;
        }
        ShowSaveResult(SaveReport::Saved(modems_.Count()));
        modems_.Select(0);
        SyncListSelection();
        ShowSelected();
    });
}

void TForm1::RefuseSave(const QString& message) {
    ShowSaveResult(SaveReport::Refused());
    ErrorBox::Show(this, message);
}

// A file lost sections to another program: every save would refuse, so the user
// may read the folder again, dropping what was not saved.
void TForm1::OfferReload(const SectionsGone& gone) {
    if (folder_->AskReload(gone)) ReloadFolder();
}

// The folder stays taken: only its files are read again, as they are now. The list
// is emptied first, so that a load that fails shows no modem it did not read.
void TForm1::ReloadFolder() {
    modems_ = ModemList();
    RebuildList();
    LoadConfig();
}

// The channel of a shared port ends up naming the last of its modems, and the
// others vanish from the list at the next load: the user decides.
bool TForm1::ConfirmSharedChannels(const std::vector<SharedChannel>& shared) {
    QStringList sentences;
    for (const SharedChannel& channel : shared) {
        std::vector<std::string> names;
        for (int pos : channel.positions) {
            names.push_back(PlainMessageBox::QuotableName(Q(modems_.Name(pos))).toStdString());
        }
        sentences << Q(NoticeWording::SharedChannelSentence(names, channel.port));
    }
    const QString text = WindowWording::SharedChannelsQuestion(sentences);
    PlainMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok | QMessageBox::Cancel, this);
    // Enter is what saves in this window; pressed once more out of habit it must not
    // take the loss.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

// The field by the caption it bears in the form.
QString TForm1::RefusalText(const SaveRefusal& refusal) const {
    return SaveRefusalText::Sentence(refusal, modems_, binder_->CaptionOf(refusal.Field()));
}

const QString& TForm1::ServerPath() const { return folder_->Shown(); }

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        AppHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TForm1::AppHint(const QString& hint) {
    ui->StatusBar1->showMessage(hint.isEmpty() ? folder_->StatusText() : hint);
}

void TForm1::Timer1Timer() {
    const bool editable = !modems_.Empty() && modems_.Selected() != nullptr;
    binder_->Enable(editable);
    ui->actCheck->setEnabled(editable);
}

// ---------------------------------------------------------------- list and selection

void TForm1::RebuildList() {
    QScopedValueRollback<bool> syncing(syncingList_, true);
    ui->ListView1->clear();
    for (const ModemEntry& entry : modems_) AppendListItem(Q(entry.name));
}

void TForm1::AppendListItem(const QString& name) {
    QScopedValueRollback<bool> syncing(syncingList_, true);
    auto* item = new QTreeWidgetItem(QStringList{name});
    item->setIcon(0, QIcon(QStringLiteral(":/images/modem16.png")));
    ui->ListView1->addTopLevelItem(item);
}

void TForm1::RemoveListItem(int pos) {
    QScopedValueRollback<bool> syncing(syncingList_, true);
    delete ui->ListView1->takeTopLevelItem(pos);
}

void TForm1::SyncListSelection() {
    QScopedValueRollback<bool> syncing(syncingList_, true);
    const int pos = modems_.SelectedIndex();
    if (pos < 0) {
        ui->ListView1->clearSelection();
        return;
    }
    ui->ListView1->setCurrentItem(ui->ListView1->topLevelItem(pos), 0, QItemSelectionModel::ClearAndSelect);
}

int TForm1::ListSelectedRow() const {
    const QList<QTreeWidgetItem*> selected = ui->ListView1->selectedItems();
    return selected.isEmpty() ? -1 : ui->ListView1->indexOfTopLevelItem(selected.front());
}

void TForm1::SelectEntry(int pos) {
    modems_.Select(pos);
    SyncListSelection();
    ShowSelected();
}

void TForm1::ShowSelected() {
    if (modems_.Selected()) ShowEntry(modems_.SelectedIndex());
}

// The user can take the selection to another entry but never away from all of
// them: a form bound to no entry would take edits that are stored nowhere.
void TForm1::ListView1SelectItem() {
    if (syncingList_) return;
    const int row = ListSelectedRow();
    if (row < 0) {
        SyncListSelection();
        return;
    }
    Guarded([this, row] { SelectEntry(row); });
}

// The binding writes into the selected entry while it shows one: the binder is
// given a copy.
void TForm1::ShowEntry(int pos) {
    if (!modems_.Empty()) binder_->Show(modems_.At(pos));
}

// ---------------------------------------------------------------- storing

void TForm1::Store(int field, const QString& text) {
    Guarded([&] {
        const int pos = modems_.SelectedIndex();
        if (pos < 0 || modems_.Field(pos, field) == text.toStdString()) return;
        modems_.SetField(pos, field, text.toStdString());
        NoteEdit();
    });
}

void TForm1::StoreName(const QString& name) {
    Guarded([&] {
        const int pos = modems_.SelectedIndex();
        if (pos < 0 || modems_.Name(pos) == name.toStdString()) return;
        modems_.SetName(pos, name.toStdString());
        NoteEdit();
        if (QTreeWidgetItem* item = ui->ListView1->topLevelItem(pos)) item->setText(0, name);
    });
}

void TForm1::NoteEdit() {
    ShowSaveResult(QString());
    if (refusal_->Withdraw()) AppHint(QString());
}

void TForm1::ShowSaveResult(const QString& result) {
    saveResult_->setText(result);
    saveResult_->setVisible(!result.isEmpty());
}

// ---------------------------------------------------------------- commands

void TForm1::SetDefaults(const QString& name, int ordinal) { binder_->ShowDefaults(name, ordinal); }

void TForm1::btnAddClick() {
    Guarded([this] {
        const int count = modems_.Count();
        if (count > MaxPortIndex) {
            WarnPortLimit();
            return;
        }
        ModemEntry entry = NewModemEntry(count + 1, PortBox::Numbers(ui->cmbPort));
        entry.name = UnusedModemName(count + 1, modems_, ModemSectionNames(folder_->Path()));
        const int pos = modems_.Append(std::move(entry));
        NoteEdit();
        AppendListItem(Q(modems_.Name(pos)));
        SelectEntry(pos);
    });
}

void TForm1::WarnPortLimit() {
    const QString text = Q(NoticeWording::PortLimit(MaxPortIndex + 1));
    PlainMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, this);
    box.exec();
}

void TForm1::btnDelClick() {
    Guarded([this] {
        const int pos = modems_.SelectedIndex();
        if (pos < 0 || !ConfirmDelete(Q(modems_.Name(pos)))) return;
        modems_.Remove(pos);
        NoteEdit();
        RemoveListItem(pos);
        if (modems_.Empty()) {
            SyncListSelection();
            return;
        }
        SelectEntry(0);
    });
}

bool TForm1::ConfirmDelete(const QString& name) {
    const QString text = WindowWording::DeleteQuestion(PlainMessageBox::QuotableName(name));
    PlainMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void TForm1::btnPreteritionClick() {
    Guarded([this] {
        const int count = modems_.Count();
        if (count == 0 || !modems_.Selected()) return;
        const std::string name =
            UnusedModemName(count, modems_, ModemSectionNames(folder_->Path()), modems_.SelectedIndex());
        SetDefaults(Q(name), count);
        binder_->StoreShownChoices();
    });
}

// The check uses the entry as it is now, saved or not.
void TForm1::actCheckExecute() {
    const ModemEntry* entry = modems_.Selected();
    if (!entry) return;
    Guarded([this, entry] {
        TfrmModemCheck check(CheckSettingsOf(*entry), portPlaces_, this);
        check.exec();
    });
}

void TForm1::actAboutExecute() {
    TfrmAbout box(this);
    box.exec();
}

// ---------------------------------------------------------------- keys

bool TForm1::IsExitChord(const QKeyEvent* key) const {
    return QKeySequence(key->keyCombination()) == ui->actExit->shortcut();
}

bool TForm1::BelongsHere(QObject* watched) const {
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == this;
}

// Enter presses a focused button; anywhere else it saves, as a dialog's default
// button would, unless a drop-down has its list open.
bool TForm1::OnEnter() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        if (button->isEnabled()) button->click();
        return true;
    }
    if (const QComboBox* box = ComboOf(focus); box && box->view()->isVisible()) return false;
    if (ui->btnSave->isEnabled()) ui->btnSave->click();
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Kept from the edit fields, which would take Ctrl+X as Cut; the
            // unclaimed chord then reaches the exit action.
            if (BelongsHere(watched) && IsExitChord(static_cast<QKeyEvent*>(event))) return true;
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!BelongsHere(watched)) break;
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) return OnEnter();
            binder_->NoteLineTypeKey(watched, key);
            break;
        }
        case QEvent::ContextMenu: {
            // Edits made from the menu are never completed.
            binder_->NoteLineTypeMenu(watched);
            // An editable box leaves its field's menu to itself.
            auto* box = qobject_cast<QComboBox*>(watched);
            auto* field = box ? box->lineEdit() : qobject_cast<QLineEdit*>(watched);
            if (!field || !BelongsHere(field) || (!box && field->contextMenuPolicy() != Qt::DefaultContextMenu)) break;
            FieldMenu::Exec(field, static_cast<QContextMenuEvent*>(event)->globalPos(), {ui->actExit->shortcut()});
            return true;
        }
        default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}
