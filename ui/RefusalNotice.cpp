/*
 * Puts a refusal's reason into the status line and into a tip label that a timer hides after
 * kTipMs. The reason stays in reason_ after the tip has gone, until Withdraw clears it. Withdraw
 * compares it with the status line to learn whether the message there is still its own.
 */
#include "ui/RefusalNotice.h"

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolTip>

namespace {

constexpr int kTipMargin = 2;

}  // namespace

RefusalNotice::RefusalNotice(QWidget* window, QStatusBar* status)
    : QObject(window), status_(status), tip_(new QLabel(window, Qt::ToolTip)) {
    tip_->setObjectName(QStringLiteral("refusalTip"));
    tip_->setTextFormat(Qt::PlainText);
    tip_->setPalette(QToolTip::palette());
    tip_->setFont(QToolTip::font());
    tip_->setForegroundRole(QPalette::ToolTipText);
    tip_->setBackgroundRole(QPalette::ToolTipBase);
    tip_->setAutoFillBackground(true);
    tip_->setFrameStyle(QFrame::Box | QFrame::Plain);
    tip_->setMargin(kTipMargin);
    hideTip_.setSingleShot(true);
    hideTip_.setInterval(kTipMs);
    connect(&hideTip_, &QTimer::timeout, tip_, &QWidget::hide);
}

// Under the field, so the tip covers neither its text nor the cursor.
void RefusalNotice::Show(QLineEdit* field, const QString& reason) {
    reason_ = reason;
    status_->showMessage(reason);
    tip_->setText(reason);
    tip_->adjustSize();
    tip_->move(field->mapToGlobal(QPoint(0, field->height())));
    tip_->show();
    tip_->raise();
    // Starting a running timer restarts it, so a second refusal gets the full 4000 ms again.
    hideTip_.start();
}

bool RefusalNotice::Withdraw() {
    if (reason_.isEmpty()) return false;
    const bool shown = status_->currentMessage() == reason_;
    reason_.clear();
    tip_->hide();
    hideTip_.stop();
    // A message that has since replaced the reason is left standing.
    if (shown) status_->clearMessage();
    return shown;
}
