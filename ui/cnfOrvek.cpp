#include "ui/cnfOrvek.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

#include "config/Conversions.h"
#include "ini/IniError.h"
#include "config/ModemCheckSettings.h"
#include "config/ModemConfig.h"
#include "config/ModemDefaults.h"
#include "config/NoticeWording.h"
#include "config/SaveRefusal.h"
#include "ini/SectionsGone.h"
#include "config/ServerFolder.h"
#include "port/Port.h"
#include "ui/About.h"
#include "ui/AccessibleNames.h"
#include "ui/AppSetup.h"
#include "ui/Cp1251Validator.h"
#include "ui/ErrorBox.h"
#include "ui/FieldMenu.h"
#include "ui/FolderMemory.h"
#include "ui/FolderPath.h"
#include "ui/FormFit.h"
#include "ui/ModemCheckDialog.h"
#include "ui/Path.h"
#include "ui/PlainMessageBox.h"
#include "ui/PortBox.h"
#include "ui/PortHints.h"
#include "ui/RefusalNotice.h"
#include "ui/ReloadQuestion.h"
#include "ui/SaveRefusalText.h"
#include "ui/SaveReport.h"
#include "ui/SpinEdit.h"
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

std::vector<std::string> ItemTexts(const QComboBox* box) {
    std::vector<std::string> texts;
    for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemText(i).toStdString());
    return texts;
}

void AddItems(QComboBox* box, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) box->addItem(Q(text));
    box->setCurrentIndex(0);
}

// A text the program puts in is shown from its first character, as a freshly
// shown field is; the same text again leaves the user's cursor where it is.
void ShowText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return;
    edit->setText(text);
    edit->setCursorPosition(0);
}

QComboBox* ComboOf(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* box = qobject_cast<QComboBox*>(widget)) return box;
    }
    return nullptr;
}

}  // namespace

TForm1::TForm1(PortPlaces ports, QWidget* parent, const QString& startFolder)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::TForm1>()),
      portPlaces_(std::move(ports)),
      startFolder_(startFolder) {
    ui->setupUi(this);
    ArrangeWindow();
    PrepareControls();
    AccessibleNames::Apply(this);
    FormCreate();
    FitToFont();
    ConnectBindings();
    ConnectCommands();
    LookInStartFolder();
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
    ui->ComboBox4->setCompleter(nullptr);  // completes to the item's own text, see CompleteLineType

    ui->spnTime->SetRange(0, kConnectTimeMax);
    ui->SpinEdit1->SetRange(0, kCountMax);
    ui->LabeledEdit1->SetRange(0, kCountMax);
    ui->spnTime->setText(Q(MissingOnLoadValue(fConnectTime)));
    ui->SpinEdit1->setText(Q(MissingOnLoadValue(fRingCount)));
    ui->LabeledEdit1->setText(Q(MissingOnLoadValue(fCheckLineTime)));

    flowGroup_ = new QButtonGroup(this);
    flowGroup_->addButton(ui->RadioGroup1Hardware, 0);
    flowGroup_->addButton(ui->RadioGroup1Software, 1);

    BindFields();
    validator_ = new Cp1251Validator(this);
    refusal_ = new RefusalNotice(this, ui->StatusBar1);
    saveResult_ = new QLabel(ui->StatusBar1);
    saveResult_->setObjectName(QStringLiteral("saveResult"));
    saveResult_->setTextFormat(Qt::PlainText);
    ui->StatusBar1->addPermanentWidget(saveResult_);
    saveResult_->hide();
    AttachValidator(ui->txtModem);
    for (const FieldBinding& binding : bindings_) {
        if (binding.kind == BindingKind::Text) AttachValidator(static_cast<QLineEdit*>(binding.control));
    }
    AttachValidator(ui->ComboBox4->lineEdit());
    // An edit keeps no more than its limit of a text it is given, and the binding
    // would store the cut text: none is shorter than what the files can hold.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setMaxLength(std::numeric_limits<int>::max());
}

// The name, edited in txtModem, is no field: it is the entry's section and
// its list item.
void TForm1::BindFields() {
    bindings_ = {
        {fPort, ui->cmbPort, BindingKind::Port},
        {fBaud, ui->cmbSpede, BindingKind::Choice},
        {fCmdInit, ui->txtInicel, BindingKind::Text},
        {fCmdHangUp, ui->txtCmdHangUp, BindingKind::Text},
        {fCmdLeasedLine, ui->LabeledEdit10, BindingKind::Text},
        {fCmdNoDialTone, ui->LabeledEdit8, BindingKind::Text},
        {fCmdDialPrefix, ui->LabeledEdit4, BindingKind::Text},
        {fDialSuffix, ui->LabeledEdit5, BindingKind::Text},
        {fAnswerCommand, ui->LabeledEdit3, BindingKind::Text},
        {fDialToneCheck, ui->LabeledEdit9, BindingKind::Text},
        {fConnectTime, ui->spnTime, BindingKind::Number},
        {fLockDTE, ui->chbFix, BindingKind::Check},
        {fCheckDCD, ui->CheckBox2, BindingKind::Check},
        {fHwFlowCtrl, ui->RadioGroup1, BindingKind::Flow},
        {fLine, ui->ComboBox4, BindingKind::LineType},
        {fMode, ui->ComboBox3, BindingKind::Choice},
        {fRingCount, ui->SpinEdit1, BindingKind::Number},
        {fCheckLineTime, ui->LabeledEdit1, BindingKind::Number},
    };
    // What else is of use only with an entry selected: the name, the frames
    // around fields, and the commands that work on the entry or the list.
    unboundNeedingEntry_ = {ui->txtModem,  ui->GroupBox1,      ui->GroupBox2,
                            ui->btnDel,    ui->btnPreterition, ui->btnSave,
                            ui->btnCheck};
    // A label greys with the control it names; Qt greys it only with its parent.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->buddy()) labelOf_.emplace(label->buddy(), label);
    }
}

void TForm1::AttachValidator(QLineEdit* edit) {
    edit->setValidator(validator_);
    connect(edit, &QLineEdit::inputRejected, this,
            [this, edit] { refusal_->Show(edit, validator_->RefusalText()); });
}

void TForm1::FormCreate() {
    setWindowTitle(ApplicationTitle());
    Guarded([this] {
        const auto showWait = [this](bool probing) { probing ? waitCursor_.Start() : waitCursor_.Stop(); };
        SelectComPort(kFirstComPort, ports_, portPlaces_, showWait);
    });
    PortBox::Fill(ui->cmbPort, ports_);
    new PortHints(ui->cmbPort, portPlaces_, [this](const QString& hint) { AppHint(hint); }, this);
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

void TForm1::ConnectBindings() {
    connect(ui->ListView1, &QTreeWidget::itemSelectionChanged, this, &TForm1::ListView1SelectItem);
    connect(ui->txtModem, &QLineEdit::textChanged, this, &TForm1::StoreName);
    for (const FieldBinding& binding : bindings_) ConnectBinding(binding);
}

// A drop-down reports only the user's choice, never the program's.
void TForm1::ConnectBinding(const FieldBinding& binding) {
    const int field = binding.field;
    switch (binding.kind) {
        case BindingKind::Text:
            connect(static_cast<QLineEdit*>(binding.control), &QLineEdit::textChanged, this,
                    [this, field](const QString& text) { Store(field, text); });
            break;
        case BindingKind::Number:
            connect(static_cast<SpinEdit*>(binding.control), &SpinEdit::textChanged, this,
                    [this, field](const QString& text) { Store(field, text); });
            break;
        case BindingKind::Check:
            connect(static_cast<QCheckBox*>(binding.control), &QCheckBox::toggled, this,
                    [this, field](bool checked) { Store(field, Q(WriteCheckField(checked))); });
            break;
        case BindingKind::Flow:
            connect(flowGroup_, &QButtonGroup::idToggled, this, [this, field](int id, bool checked) {
                if (checked) Store(field, QString::number(id));
            });
            break;
        case BindingKind::LineType:
            // Typed text is stored as well as a chosen item.
            connect(static_cast<QComboBox*>(binding.control)->lineEdit(), &QLineEdit::textEdited, this,
                    [this, binding] {
                        CompleteLineType();
                        StoreChoice(binding, -1);
                    });
            [[fallthrough]];
        case BindingKind::Port:
        case BindingKind::Choice:
            connect(static_cast<QComboBox*>(binding.control), &QComboBox::activated, this,
                    [this, binding](int index) { StoreChoice(binding, index); });
            break;
    }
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

// A folder the program was started in (or given as its argument) that holds
// both files is taken as it is: the first show then asks nothing.
// A start folder that does not load is given up: the first show asks for another.
void TForm1::LookInStartFolder() {
    Guarded([this] {
        const FolderCheck check = ValidateServerFolder(startFolder_.isEmpty() ? "." : startFolder_.toStdString());
        if (!check.isServerFolder) return;
        // The system's own path: a folder named in another code page keeps its bytes.
        const std::filesystem::path folder = startFolder_.isEmpty()
                                                 ? std::filesystem::current_path()
                                                 : std::filesystem::absolute(PathFromText(Q(check.folder)));
        if (!OpenFolder(folder, PathText(folder))) ServerPath.clear();
    });
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Queued, so the window is on the screen before the folder dialog covers it.
    QMetaObject::invokeMethod(this, &TForm1::FormResize, Qt::QueuedConnection);
}

// A folder that does not load is not worked on: the dialog asks again until one
// loads or the user cancels.
void TForm1::FormResize() {
    if (!ServerPath.isEmpty()) return;
    Guarded([this] {
        for (;;) {
            const QString folder = AskServerFolder(this, startFolder_.isEmpty() ? FolderMemory::Recall() : startFolder_);
            if (folder.isEmpty()) {
                ServerPath.clear();
                close();
                return;
            }
            if (OpenFolder(PathFromText(folder), folder)) return;
        }
    });
}

bool TForm1::OpenFolder(const std::filesystem::path& folder, const QString& shown) {
    if (!TakeFolder(folder, shown)) return false;
    folder_ = folder;
    ServerPath = shown;
    AppHint(QString());
    NoteFolderLock();
    LoadConfig();
    if (!loadError_.isEmpty()) {
        folderLock_.Release();
        return false;
    }
    if (!LostBytesOfTheName(shown)) FolderMemory::Remember(shown);
    return true;
}

bool TForm1::TakeFolder(const std::filesystem::path& folder, const QString& shown) {
    FolderLock lock;
    const FolderLock::Outcome outcome = lock.Take(folder);
    const bool held = outcome == FolderLock::Outcome::HeldByAnother;
    if (held && !OpenHeldFolderAnyway(shown, lock.Holder())) return false;
    folderLock_ = std::move(lock);
    lockOutcome_ = outcome;
    return true;
}

// A folder without a lock is said once, when it is opened; the next hint takes the
// line back. A folder another editor holds stays said beside the folder.
void TForm1::NoteFolderLock() {
    if (lockOutcome_ != FolderLock::Outcome::Unavailable) return;
    ui->StatusBar1->showMessage(
        QStringLiteral("Папка не заблокирована: другое окно настройки, открытое на ней, не получит "
                       "предупреждения"));
}

QString TForm1::FolderText() const {
    if (lockOutcome_ != FolderLock::Outcome::HeldByAnother) return ServerPath;
    return QStringLiteral("%1 — папка открыта также в другой программе настройки").arg(ServerPath);
}

// Two editors on one folder each write their own list over the other's.
bool TForm1::OpenHeldFolderAnyway(const QString& folder, const FolderHolder& holder) {
    const QString text =
        Q(NoticeWording::FolderHeld(QDir::toNativeSeparators(folder).toStdString(), holder)) +
        QStringLiteral("\n\nЕсли открыть её и здесь, каждое сохранение запишет свои модемы поверх модемов другой "
                       "программы, и часть изменений будет потеряна.");
    PlainMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::NoButton, this);
    QPushButton* anyway = box.addButton(QStringLiteral("Открыть всё равно"), QMessageBox::AcceptRole);
    QPushButton* other = box.addButton(QStringLiteral("Выбрать другую папку"), QMessageBox::RejectRole);
    box.setDefaultButton(other);
    box.setEscapeButton(other);
    box.exec();
    return box.clickedButton() == anyway;
}

// Said once, when the folder is loaded; the next hint takes the line back.
void TForm1::NoteForeignLink() {
    const std::filesystem::path link = ForeignLinkIn(FolderPath());
    if (link.empty()) return;
    ui->StatusBar1->showMessage(
        QStringLiteral("Сохранение будет отклонено: %1 — ссылка, которую создал другой пользователь, "
                       "на файл, который ему не принадлежит")
            .arg(PathText(link)));
}

void TForm1::Guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        ErrorBox::Show(this, QString::fromStdString(error.what()));
    } catch (...) {
        ErrorBox::Show(this, QStringLiteral("Неизвестная ошибка"));
    }
}

// ---------------------------------------------------------------- load, save, status

void TForm1::LoadConfig() {
    loadError_.clear();
    Guarded([this] {
        try {
            seen_ = LoadModems(modems_, FolderPath());
        } catch (const IniError& error) {
            loadError_ = Q(error.what());
            throw;
        }
        NoteForeignLink();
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
            if (!SaveModems(modems_, FolderPath(), seen_, confirm)) return;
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

// Enter is what saves in this window: pressed once more out of habit it must not
// drop the edits, so keeping them is the default.
void TForm1::OfferReload(const SectionsGone& gone) {
    PlainMessageBox box(QMessageBox::Warning, windowTitle(), ReloadQuestion::Text(PathText(gone.File()), gone),
                        QMessageBox::NoButton, this);
    QPushButton* reload = box.addButton(ReloadQuestion::ReloadButton(), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(ReloadQuestion::KeepButton(), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == reload) ReloadFolder();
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
        QStringList names;
        for (int pos : channel.positions) {
            names << QStringLiteral("\"%1\"").arg(PlainMessageBox::QuotableName(Q(modems_.Name(pos))));
        }
        const QString last = names.takeLast();
        const QString port = QStringLiteral("Com") + Q(channel.port);
        sentences << QStringLiteral("Модемы %1 и %2 используют один порт %3: после сохранения канал %3 будет назначен "
                                    "модему %2.")
                         .arg(names.join(QStringLiteral(", ")), last, port);
    }
    const QString text = sentences.join(QLatin1Char('\n')) + (shared.size() == 1 ? QStringLiteral(" ") : QStringLiteral("\n")) +
                         QStringLiteral("Сохранить?");
    PlainMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok | QMessageBox::Cancel, this);
    // Enter is what saves in this window; pressed once more out of habit it must not
    // take the loss.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

// The field by the caption it bears in the form.
QString TForm1::RefusalText(const SaveRefusal& refusal) const {
    const auto bound = std::ranges::find(bindings_, refusal.Field(), &FieldBinding::field);
    const QString caption = bound == bindings_.end() ? QString() : bound->control->accessibleName();
    return SaveRefusalText::Sentence(refusal, modems_, caption);
}

std::filesystem::path TForm1::FolderPath() const { return folder_; }

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        AppHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TForm1::AppHint(const QString& hint) { ui->StatusBar1->showMessage(hint.isEmpty() ? FolderText() : hint); }

void TForm1::Timer1Timer() {
    const bool editable = !modems_.Empty() && modems_.Selected() != nullptr;
    for (const FieldBinding& binding : bindings_) EnableWithLabel(binding.control, editable);
    for (QWidget* control : unboundNeedingEntry_) EnableWithLabel(control, editable);
    ui->actCheck->setEnabled(editable);
}

void TForm1::EnableWithLabel(QWidget* control, bool enabled) {
    control->setEnabled(enabled);
    if (const auto label = labelOf_.find(control); label != labelOf_.end()) label->second->setEnabled(enabled);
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

// ---------------------------------------------------------------- showing an entry

// Fills the form in the fixed order name, Port, Baud, commands, ConnectTime,
// LockDTE, CheckDCD, HwFlowCtrl, Line, Mode, RingCount, CheckLineTime: the order of
// the fields and of the binding table. The changes go through the binding into the
// selected entry, which is the one shown. A HwFlowCtrl that is no integer is
// reported only after every other field is on screen, so the form never shows
// another modem's values as this one's.
void TForm1::ShowEntry(int pos) {
    if (modems_.Empty()) return;
    const ModemEntry entry = modems_.At(pos);  // a copy: the binding writes while we read
    std::optional<std::string> flowError;
    ShowText(ui->txtModem, Q(entry.name));
    for (const FieldBinding& binding : bindings_) {
        try {
            ShowField(binding, entry[binding.field]);
        } catch (const ConvertError& error) {
            if (binding.kind != BindingKind::Flow) throw;
            ShowFlowControl(-1);
            flowError = error.what();
        }
    }
    if (flowError) throw ConvertError(*flowError);
}

void TForm1::ShowField(const FieldBinding& binding, const std::string& value) {
    switch (binding.kind) {
        case BindingKind::Text: ShowText(static_cast<QLineEdit*>(binding.control), Q(value)); break;
        case BindingKind::Number: static_cast<SpinEdit*>(binding.control)->setText(Q(value)); break;
        case BindingKind::Check: static_cast<QCheckBox*>(binding.control)->setChecked(ReadCheckField(value)); break;
        case BindingKind::Flow: ShowFlowControl(ReadFlowControl(value)); break;
        case BindingKind::Port: {
            auto* box = static_cast<QComboBox*>(binding.control);
            ApplyChoice(box, FindPortItem(PortBox::Numbers(box), value));
            break;
        }
        case BindingKind::Choice:
        case BindingKind::LineType: {
            auto* box = static_cast<QComboBox*>(binding.control);
            ApplyChoice(box, FindItemText(ItemTexts(box), value));
            break;
        }
    }
}

// The command fields, ConnectTime, RingCount and CheckLineTime of a new entry are
// those a reader uses for a missing key; the boxes take their first item, the port
// box the item of the entry's ordinal, and flow control is hardware.
void TForm1::ShowDefault(const FieldBinding& binding, int ordinal) {
    switch (binding.kind) {
        case BindingKind::Text:
            ShowText(static_cast<QLineEdit*>(binding.control), Q(MissingOnLoadValue(binding.field)));
            break;
        case BindingKind::Number:
            static_cast<SpinEdit*>(binding.control)->setText(Q(MissingOnLoadValue(binding.field)));
            break;
        case BindingKind::Check: static_cast<QCheckBox*>(binding.control)->setChecked(true); break;
        case BindingKind::Flow: ShowFlowControl(0); break;
        case BindingKind::Port: {
            auto* box = static_cast<QComboBox*>(binding.control);
            ApplyChoice(box, ordinal - 1 < box->count() ? ordinal - 1 : -1);
            break;
        }
        case BindingKind::Choice:
        case BindingKind::LineType: ApplyChoice(static_cast<QComboBox*>(binding.control), 0); break;
    }
}

// Item -1 leaves the group with no item chosen, which the binding does not store.
void TForm1::ShowFlowControl(int item) {
    if (item >= 0) {
        flowGroup_->button(item)->setChecked(true);
        return;
    }
    flowGroup_->setExclusive(false);
    for (QAbstractButton* button : flowGroup_->buttons()) button->setChecked(false);
    flowGroup_->setExclusive(true);
}

// The program's own choice in a drop-down is not reported. With no matching item
// the box shows nothing, the line-type box not even text typed there before.
void TForm1::ApplyChoice(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    if (!box->isEditable()) return;
    box->setEditText(index >= 0 ? box->itemText(index) : QString());
    box->lineEdit()->setCursorPosition(0);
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

// A drop-down stores the text of the item at `index`; the port box the number
// that item carries; the line-type box, given no item, the text it shows.
void TForm1::StoreChoice(const FieldBinding& binding, int index) {
    auto* box = static_cast<QComboBox*>(binding.control);
    if (binding.kind == BindingKind::LineType) {
        Store(binding.field, box->currentText());
    } else if (index >= 0) {
        Store(binding.field, binding.kind == BindingKind::Port ? QString::number(PortBox::NumberAt(box, index))
                                                              : box->itemText(index));
    }
}

void TForm1::NoteEdit() {
    ShowSaveResult(QString());
    if (refusal_->Withdraw()) AppHint(QString());
}

void TForm1::ShowSaveResult(const QString& result) {
    saveResult_->setText(result);
    saveResult_->setVisible(!result.isEmpty());
}

// Typing that extends the text to the start of an item completes it to that
// item's text, the added part selected so that further typing replaces it.
void TForm1::CompleteLineType() {
    QLineEdit* edit = ui->ComboBox4->lineEdit();
    const QString typed = edit->text();
    if (lineTypeDeleting_ || typed.isEmpty() || edit->hasSelectedText() || edit->cursorPosition() != typed.size()) {
        return;
    }
    for (int i = 0; i < ui->ComboBox4->count(); ++i) {
        const QString item = ui->ComboBox4->itemText(i);
        if (!item.startsWith(typed, Qt::CaseInsensitive)) continue;
        edit->setText(item);
        edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(item.size() - typed.size()));
        return;
    }
}

// What the form shows after По умолчанию is what the entry holds, the drop-downs
// included, so a save writes what the user saw.
void TForm1::StoreShownChoices() {
    for (const FieldBinding& binding : bindings_) {
        const auto kind = binding.kind;
        if (kind == BindingKind::Port || kind == BindingKind::Choice || kind == BindingKind::LineType) {
            StoreChoice(binding, static_cast<QComboBox*>(binding.control)->currentIndex());
        }
    }
}

// ---------------------------------------------------------------- commands

void TForm1::SetDefaults(const QString& name, int ordinal) {
    ShowText(ui->txtModem, name);
    for (const FieldBinding& binding : bindings_) ShowDefault(binding, ordinal);
}

void TForm1::btnAddClick() {
    Guarded([this] {
        const int count = modems_.Count();
        if (count > MaxPortIndex) {
            WarnPortLimit();
            return;
        }
        ModemEntry entry = NewModemEntry(count + 1, PortBox::Numbers(ui->cmbPort));
        entry.name = UnusedModemName(count + 1, modems_, ModemSectionNames(FolderPath()));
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
    const QString text = QStringLiteral("Вы действительно хотите удалить модем \"%1\" из списка?")
                             .arg(PlainMessageBox::QuotableName(name));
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
            UnusedModemName(count, modems_, ModemSectionNames(FolderPath()), modems_.SelectedIndex());
        SetDefaults(Q(name), count);
        StoreShownChoices();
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

void TForm1::NoteLineTypeKey(QObject* watched, const QKeyEvent* key) {
    if (watched != ui->ComboBox4 && watched != ui->ComboBox4->lineEdit()) return;
    lineTypeDeleting_ = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                        key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo);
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
            NoteLineTypeKey(watched, key);
            break;
        }
        case QEvent::ContextMenu: {
            // Edits made from the menu are never completed.
            if (watched == ui->ComboBox4 || watched == ui->ComboBox4->lineEdit()) lineTypeDeleting_ = true;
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
