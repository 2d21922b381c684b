#include "ui/ModemCheckDialog.h"

#include <exception>
#include <utility>

#include <QFontDatabase>
#include <QPushButton>
#include <QThread>

#include "ui/ModemCheckText.h"
#include "ui_ModemCheckDialog.h"

namespace {

// A check that failed in an unforeseen way (out of memory) still ends with a
// verdict, and nothing is thrown across the thread.
ModemCheckResult RunGuarded(const ModemCheckSettings& settings, const PortPlaces& places,
                            const TranscriptCallback& onLine, const std::atomic<bool>* cancel) {
    try {
        return CheckModem(settings, places, onLine, cancel);
    } catch (const std::exception& error) {
        ModemCheckResult failed;
        failed.verdict = ModemVerdict::PortFailed;
        failed.systemError = error.what();
        return failed;
    }
}

}  // namespace

TfrmModemCheck::TfrmModemCheck(const ModemCheckSettings& settings, PortPlaces places, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmModemCheck>()), settings_(settings), places_(std::move(places)) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->lblSubject->setText(ModemCheckText::Subject(settings_));
    ui->txtTranscript->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] {
        cancel_ = true;
        ui->btnCancel->setEnabled(false);
    });
    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmModemCheck::reject);
}

TfrmModemCheck::~TfrmModemCheck() { Stop(); }

bool TfrmModemCheck::Running() const { return started_ && !finished_; }

void TfrmModemCheck::reject() {
    Stop();
    QDialog::reject();
}

void TfrmModemCheck::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) Start();
}

void TfrmModemCheck::Start() {
    started_ = true;
    ui->lblVerdict->setText(QStringLiteral("Идёт проверка…"));
    // The lines and the result reach the window through its own event loop; a
    // window destroyed meanwhile drops them with its pending events.
    const TranscriptCallback onLine = [this](const TranscriptLine& line) {
        QMetaObject::invokeMethod(
            this, [this, line] { AddLine(line); }, Qt::QueuedConnection);
    };
    thread_ = QThread::create([this, onLine] {
        const ModemCheckResult result = RunGuarded(settings_, places_, onLine, &cancel_);
        QMetaObject::invokeMethod(
            this, [this, result] { ShowResult(result); }, Qt::QueuedConnection);
    });
    thread_->setParent(this);
    thread_->start();
}

// The check notices the flag within a fraction of a second, closing the port.
void TfrmModemCheck::Stop() {
    if (!thread_) return;
    cancel_ = true;
    thread_->wait();
}

void TfrmModemCheck::AddLine(const TranscriptLine& line) {
    ui->txtTranscript->appendPlainText(ModemCheckText::Line(line));
}

void TfrmModemCheck::ShowResult(const ModemCheckResult& result) {
    finished_ = true;
    ui->lblVerdict->setText(ModemCheckText::Verdict(result, settings_));
    ui->btnCancel->setEnabled(false);
    ui->btnClose->setDefault(true);
    ui->btnClose->setFocus();
    emit Finished();
}
