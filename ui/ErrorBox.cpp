/*
 * Shows a failure message in a modal box, first completing its punctuation.
 */
#include "ui/ErrorBox.h"

#include "ui/AppSetup.h"
#include "ui/PlainMessageBox.h"

QString ErrorBox::Text(const QString& message) {
    // "Failed" gains a stop; "Failed!" does not, as "!" sorts before ".".
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void ErrorBox::Show(QWidget* parent, const QString& message) {
    PlainMessageBox box(QMessageBox::Critical, ApplicationTitle(), Text(message), QMessageBox::Ok, parent);
    box.exec();
}
