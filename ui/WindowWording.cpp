/*
 * Returns the window's Russian texts, each built from literals with no state kept between calls;
 * three put a caller's value in place of %1, and the last joins a list.
 */
#include "ui/WindowWording.h"

QString WindowWording::FolderNotLocked() {
    return QStringLiteral("Папка не заблокирована: другое окно настройки, открытое на ней, не получит предупреждения");
}

QString WindowWording::FolderAlsoOpenElsewhere(const QString& folder) {
    // A single arg call does not rescan what it inserts, so a %1 in the folder's own name stays as
    // it is.
    return QStringLiteral("%1 — папка открыта также в другой программе настройки").arg(folder);
}

QString WindowWording::FolderHeldRisk() {
    // The pieces join into one literal; the space ending the first keeps the words apart.
    return QStringLiteral(
        "Если открыть её и здесь, каждое сохранение запишет свои модемы поверх модемов другой программы, и часть "
        "изменений будет потеряна.");
}

QString WindowWording::OpenAnywayButton() { return QStringLiteral("Открыть всё равно"); }

QString WindowWording::ChooseOtherFolderButton() { return QStringLiteral("Выбрать другую папку"); }

QString WindowWording::ForeignLink(const QString& link) {
    return QStringLiteral(
               "Сохранение будет отклонено: %1 — ссылка, которую создал другой пользователь, на файл, который ему не "
               "принадлежит")
        .arg(link);
}

QString WindowWording::UnknownError() { return QStringLiteral("Неизвестная ошибка"); }

QString WindowWording::DeleteQuestion(const QString& name) {
    return QStringLiteral("Вы действительно хотите удалить модем \"%1\" из списка?").arg(name);
}

// One sentence shares its line with the question; several stand on lines of their own.
QString WindowWording::SharedChannelsQuestion(const QStringList& sentences) {
    const QString gap = sentences.size() == 1 ? QStringLiteral(" ") : QStringLiteral("\n");
    // Two sentences A and B give three lines: A, B and the question; an empty list leaves a line
    // break before the question.
    return sentences.join(QLatin1Char('\n')) + gap + QStringLiteral("Сохранить?");
}
