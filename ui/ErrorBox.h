#pragma once
#include <QString>

class QWidget;

// The one box in which failures of the core reach the user: the error icon, the
// application's title as caption, one OK button.
class ErrorBox {
public:
    // The message as the box shows it: with a full stop added when its last
    // character sorts after ".".
    static QString Text(const QString& message);
    static void Show(QWidget* parent, const QString& message);
};
