#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;
class QLineEdit;
class QStatusBar;
class QWidget;

// Says why typed text was not taken: in the status line, and for a few seconds
// in a tip just under the field, where the user is looking. Qt's own tool tip
// would vanish with the release of the very key that was refused.
class RefusalNotice : public QObject {
    Q_OBJECT
public:
    static constexpr int kTipMs = 4000;

    RefusalNotice(QWidget* window, QStatusBar* status);
    void Show(QLineEdit* field, const QString& reason);
    // Takes the reason back once it no longer applies; true when the status
    // line still showed it (and shows nothing now).
    bool Withdraw();
    const QLabel* Tip() const { return tip_; }

private:
    QStatusBar* status_;
    QLabel* tip_;
    QTimer hideTip_;
    QString reason_;
};
