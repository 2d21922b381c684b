/*
 * Checks text one character at a time and reports the first that cannot be stored; validate keeps
 * that reason for the caller to show.
 */
#include "ui/Cp1251Validator.h"

#include "ini/Cp1251.h"

namespace {

bool BreaksLine(char32_t c) { return c == U'\n' || c == U'\r' || c == U'\0'; }

QString CharacterText(char32_t c) { return QString::fromUcs4(&c, 1); }

}  // namespace

QString Cp1251Validator::Refusal(const QString& text) {
    // Whole code points, so a surrogate pair is tested and quoted as one character.
    for (const char32_t c : text.toUcs4()) {
        if (BreaksLine(c)) return QStringLiteral("Перевод строки в этом поле недопустим");
        if (!cp1251::HasForm(CharacterText(c).toStdString())) {
            return QStringLiteral("Символ «%1» нельзя сохранить в Windows-1251").arg(CharacterText(c));
        }
    }
    return {};
}

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
    const QString refusal = Refusal(input);
    if (refusal.isEmpty()) return Acceptable;
    lastRefusal_ = refusal;
    return Invalid;
}
