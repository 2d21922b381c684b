#pragma once
#include <atomic>
#include <memory>

#include <QDialog>
#include <QString>

#include "port/ModemCheck.h"

class QThread;

namespace Ui {
class TfrmModemCheck;
}

// "Проверка модема": runs the modem check on its own thread as soon as it is
// shown and shows each line of the exchange as it happens, then the verdict.
// Отмена stops the check; Закрыть (and Esc, and the close box) stops it too and
// closes. The check has closed the port and put its settings back before the
// window is gone, however it goes.
class TfrmModemCheck : public QDialog {
    Q_OBJECT
public:
    // `places`: where the port's device is found (the real system's by default).
    TfrmModemCheck(const ModemCheckSettings& settings, PortPlaces places, QWidget* parent = nullptr);
    ~TfrmModemCheck() override;

    bool Running() const;

signals:
    // The verdict is shown.
    void Finished();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Start();
    void Stop();
    void AddLine(const TranscriptLine& line);
    void ShowResult(const ModemCheckResult& result);

    std::unique_ptr<Ui::TfrmModemCheck> ui;
    ModemCheckSettings settings_;
    PortPlaces places_;
    std::atomic<bool> cancel_{false};
    QThread* thread_ = nullptr;
    bool started_ = false;
    bool finished_ = false;
};
