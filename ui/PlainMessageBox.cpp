#include "ui/PlainMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>

namespace {

// Wide enough for any name that fits the name field, narrow enough that the box
// never reaches the edge of a small screen.
constexpr int kNameWidth = 300;

}  // namespace

PlainMessageBox::PlainMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                                 QWidget* parent)
    : QMessageBox(icon, title, QString(), buttons, parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    if (QAbstractButton* ok = button(Ok)) ok->setText(QStringLiteral("OK"));
    if (QAbstractButton* cancel = button(Cancel)) cancel->setText(QStringLiteral("Cancel"));
}

QString PlainMessageBox::QuotableName(const QString& name) {
    return QFontMetrics(QApplication::font("QMessageBox")).elidedText(name, Qt::ElideMiddle, kNameWidth);
}
