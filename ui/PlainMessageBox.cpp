#include "ui/PlainMessageBox.h"

#include <QAbstractButton>

PlainMessageBox::PlainMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                                 QWidget* parent)
    : QMessageBox(icon, title, QString(), buttons, parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    if (QAbstractButton* ok = button(Ok)) ok->setText(QStringLiteral("OK"));
    if (QAbstractButton* cancel = button(Cancel)) cancel->setText(QStringLiteral("Cancel"));
}
