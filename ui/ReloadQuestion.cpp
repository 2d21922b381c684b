/*
 * Words the question asked after a refused save, along with the captions of its two buttons.
 */
#include "ui/ReloadQuestion.h"

#include <QStringList>

#include "ini/SectionsGone.h"

QString ReloadQuestion::Text(const QString& file, const SectionsGone& gone) {
    QStringList names;
    for (const std::string& name : gone.Sections()) names << QStringLiteral("[%1]").arg(QString::fromStdString(name));
    // One section reads "раздел [A], который был", two read "разделы [A], [B], которые были".
    const bool one = names.size() == 1;
    // All four values go in with a single arg() call, so a "%1" inside a file or section name is
    // not taken for a placeholder.
    return QStringLiteral(
               "Другая программа удалила из файла \"%1\" %2 %3, %4 в нём при чтении папки. Настройки не "
               "сохранены: модемы в окне прочитаны из файла, каким он был до этого.\n\n"
               "Прочитать папку заново? Несохранённые изменения будут потеряны.")
        .arg(file, one ? QStringLiteral("раздел") : QStringLiteral("разделы"), names.join(QStringLiteral(", ")),
             one ? QStringLiteral("который был") : QStringLiteral("которые были"));
}

QString ReloadQuestion::ReloadButton() { return QStringLiteral("Прочитать заново"); }

QString ReloadQuestion::KeepButton() { return QStringLiteral("Оставить изменения"); }
