#pragma once
#include <QMessageBox>

// A message box that shows its text as written (a modem named "<i>x</i>" stays
// "<i>x</i>") and keeps the English button captions "OK" and "Cancel" whatever
// language Qt's own texts are in.
class PlainMessageBox : public QMessageBox {
    Q_OBJECT
public:
    PlainMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* parent);

    // A name to quote in a box's sentence: a long one loses its middle, so that
    // the sentence around it stays whole (the box wraps text only between words).
    static QString QuotableName(const QString& name);
};
