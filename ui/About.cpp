#include "ui/About.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

#include "MakerInfo.h"
#include "ui/AccessibleNames.h"
#include "ui/AppSetup.h"
#include "ui_About.h"

namespace {

const QColor kNavy(0, 0, 128);

#ifdef _WIN32
// The fixed part of the version resource: its first four words are the record.
bool ReadFixedVersion(const std::wstring& fileName, VersionRecord& record) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), &handle);
    if (size == 0) return false;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(fileName.c_str(), 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < 4 * sizeof(DWORD))
        return false;
    record.signature = fixed->dwSignature;
    record.structVersion = fixed->dwStrucVersion;
    record.fileVersionMS = fixed->dwFileVersionMS;
    record.fileVersionLS = fixed->dwFileVersionLS;
    return true;
}
#endif

void MakeNavy(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kNavy);
    label->setPalette(palette);
}

void MakeBold(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

// Times New Roman where the machine has it, otherwise the nearest serif face.
QFont TitleFont() {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(48);
    font.setBold(true);
    return font;
}

}  // namespace

void GetVersionInfo(const QString& fileName, VersionRecord& record) {
#ifdef _WIN32
    VersionRecord read;
    if (ReadFixedVersion(QDir::toNativeSeparators(fileName).toStdWString(), read)) record = read;
#else
    Q_UNUSED(fileName);
    record.signature = 0xFEEF04BD;
    record.structVersion = 0x00010000;
    record.fileVersionMS = (quint32(ORVEK_VERSION_MAJOR) << 16) | quint32(ORVEK_VERSION_MINOR);
    record.fileVersionLS = (quint32(ORVEK_VERSION_PATCH) << 16) | quint32(ORVEK_VERSION_TWEAK);
#endif
}

QString VersionText(quint32 fileVersionMS, quint32 fileVersionLS) {
    return QStringLiteral("Version: %1.%2.%3 Build %4")
        .arg(fileVersionMS >> 16)
        .arg(fileVersionMS & 0xFFFF)
        .arg(fileVersionLS >> 16)
        .arg(fileVersionLS & 0xFFFF);
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAbout>()) {
    ui->setupUi(this);

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
    AccessibleNames::Apply(this);
    CentreOnScreen(this, parentWidget());
    ui->OKBtn->setFocus();
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::FormCreate() {
    ui->Image1->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    ui->Label4->setFont(TitleFont());
    MakeNavy(ui->Label4);

    VersionRecord record;
    GetVersionInfo(QCoreApplication::applicationFilePath(), record);
    ui->Label2->setText(VersionText(record.fileVersionMS, record.fileVersionLS));

    ui->Label3->setText(QString::fromUtf8(ORVEK_MAKER_NOTICE));
    ui->Label7->setText(QString::fromUtf8(ORVEK_MAKER_EMAIL));
    ui->Label8->setText(QString::fromUtf8(ORVEK_MAKER_URL));
    for (QLabel* link : {ui->Label7, ui->Label8}) {
        MakeNavy(link);
        MakeBold(link);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    SizeLabelsToText();
    KeepLinksClearOfCaptions();
    FitBoxToLabels();
}

// Every label but the logo, in the design's order.
QList<QLabel*> TfrmAbout::TextLabels() const {
    return {ui->Label4, ui->Label2, ui->Label1, ui->Label3, ui->Label5, ui->Label7, ui->Label6, ui->Label8};
}

// The labels take the size of their text, keeping their place, so a longer
// version, notice or address is shown whole.
void TfrmAbout::SizeLabelsToText() {
    for (QLabel* label : TextLabels()) label->resize(label->sizeHint());
}

// A wider system font than the design's can make "E-mail:" reach its address;
// both links then move right together, a small gap after the longer caption.
void TfrmAbout::KeepLinksClearOfCaptions() {
    constexpr int gap = 4;
    const int captionsEnd = std::max(ui->Label5->geometry().right(), ui->Label6->geometry().right()) + 1;
    const int x = std::max(ui->Label7->x(), captionsEnd + gap);
    ui->Label7->move(x, ui->Label7->y());
    ui->Label8->move(x, ui->Label8->y());
}

// The name in 48-pixel type is wider than its place in the design, and a
// configured address may be longer still: the frame, and the box with it, grow
// to the right so that every label stays inside, and OK stays centred.
void TfrmAbout::FitBoxToLabels() {
    const int margin = ui->Bevel1->x();
    int right = ui->Bevel1->geometry().right();
    for (QLabel* label : TextLabels()) right = std::max(right, label->geometry().right() + margin);
    ui->Bevel1->resize(right - ui->Bevel1->x() + 1, ui->Bevel1->height());
    const int width = ui->Bevel1->geometry().right() + 1 + margin;
    ui->OKBtn->move((width - ui->OKBtn->width()) / 2, ui->OKBtn->y());
    setFixedSize(width, height());
}

// The shell's answer is not looked at: a link that cannot be opened leaves the box as it was.
void TfrmAbout::Label7Click() { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + ui->Label7->text())); }

void TfrmAbout::Label8Click() { QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + ui->Label8->text())); }

// A click is a left button let go over the link, as with a button.
bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* label = qobject_cast<QLabel*>(watched);
    if (mouse->button() == Qt::LeftButton && label && label->rect().contains(mouse->position().toPoint())) {
        if (watched == ui->Label7)
            Label7Click();
        else if (watched == ui->Label8)
            Label8Click();
    }
    return QDialog::eventFilter(watched, event);
}

// There is no cancel button, so Escape does nothing; the close box still
// closes the box with the result Cancel.
void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
