#pragma once
#include <QString>
#include <QValidator>

// Lets into a text control only what the server's Windows-1251 files can hold on
// one line: a text whose every character the code page has, and no line break.
// A refused input is not inserted; RefusalText tells the user why.
class Cp1251Validator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;

    // Why the text cannot be stored, or empty when it can.
    static QString Refusal(const QString& text);
    // The reason for the input refused last.
    QString RefusalText() const { return lastRefusal_; }

private:
    mutable QString lastRefusal_;
};
