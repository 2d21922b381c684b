#include "ui/PlainMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>

namespace {

// A name of up to this many characters is always quoted whole: the name field
// shows about as many, and the box has room for them.
constexpr qsizetype kWholeChars = 40;
// A longer one is cut to this width in the box's font, narrow enough that the
// box keeps within a small screen.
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
    if (name.size() <= kWholeChars) return name;
    return QFontMetrics(QApplication::font("QMessageBox")).elidedText(name, Qt::ElideMiddle, kNameWidth);
}
