#include "ui/Path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

#include "config/FolderCheck.h"
#include "config/NoticeWording.h"
#include "ui/AccessibleNames.h"
#include "ui/AppSetup.h"
#include "ui/FolderPath.h"
#include "ui/PlainMessageBox.h"
#ifdef _WIN32
#include "ui/ShellFolderBrowser.h"
#endif
#include "ui_Path.h"

namespace {

TfrmPath* openDialog = nullptr;

// Qt spells names that are not UTF-8 with U+FFFD and cannot give their bytes; the
// program started in such a folder takes it from the system.
const char* const kNameNotUtf8 =
    "Имя папки записано не в UTF-8, и открыть её из этого окна нельзя. Запустите программу из этой папки.";
const char* const kBrowseTitle = "Укажите папку где у вас лежит Orvek:";

}  // namespace

TfrmPath::TfrmPath(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmPath>()) {
    ui->setupUi(this);

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    ui->txtPath->setFocus();
    AccessibleNames::Apply(this);

    connect(ui->cmdOk, &QPushButton::clicked, this, &TfrmPath::cmdOkClick);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &TfrmPath::cmdCancelClick);
    connect(ui->cmdBrose, &QPushButton::clicked, this, &TfrmPath::cmdBroseClick);
    openDialog = this;
}

TfrmPath::~TfrmPath() {
    if (openDialog == this) openDialog = nullptr;
}

QString TfrmPath::FolderText() const { return ui->txtPath->text(); }

void TfrmPath::SetFolderText(const QString& text) { ui->txtPath->setText(text); }

TfrmPath* TfrmPath::openInstance() { return openDialog; }

// The browser starts at the desktop; a system without a desktop folder starts
// it at home instead, never in whatever folder the program was started from.
QString TfrmPath::BrowseStartFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

void TfrmPath::cmdOkClick() {
    const FolderCheck check = ValidateServerFolder(ui->txtPath->text().toStdString());
    ui->txtPath->setText(QString::fromStdString(check.folder));
    if (check.isServerFolder) {
        PathOk = true;
        accept();
        return;
    }
    const std::string why = LostBytesOfTheName(ui->txtPath->text()) ? kNameNotUtf8 : NoticeWording::NotServerFolder();
    PlainMessageBox box(QMessageBox::Information, QStringLiteral("Information"), QString::fromStdString(why),
                        QMessageBox::Ok, this);
    box.exec();
}

void TfrmPath::cmdCancelClick() {
    reject();
    // Asked now, the running main loop ends; queued as well, because the first
    // request can come before the main loop has started, when a quit is a no-op.
    QCoreApplication::quit();
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// Windows has the shell's own browser, which also leaves nothing in the
// registry; elsewhere Qt's dialog stands in for it.
void TfrmPath::cmdBroseClick() {
#ifdef _WIN32
    if (const std::optional<QString> folder = ShellFolderBrowser::Pick(this, QString::fromUtf8(kBrowseTitle)))
        ui->txtPath->setText(*folder);
#else
    const QString folder =
        QFileDialog::getExistingDirectory(this, QString::fromUtf8(kBrowseTitle), BrowseStartFolder());
    if (!folder.isEmpty()) ui->txtPath->setText(QDir::toNativeSeparators(folder));
#endif
}

// No button is the default or the cancel button: Enter only presses a button
// that has the focus, and Escape does nothing.
void TfrmPath::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) button->click();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && plain) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString AskServerFolder(QWidget* asker, const QString& suggestion) {
    if (TfrmPath::openInstance()) return {};
    QPointer<TfrmPath> dialog = new TfrmPath(asker);
    dialog->SetFolderText(suggestion);
    CentreOnScreen(dialog, asker);
    dialog->exec();
    if (!dialog)  // destroyed with its owner while it ran
        return {};
    const QString folder = dialog->PathOk ? dialog->FolderText() : QString();
    delete dialog;
    return folder;
}
