#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

// Qt's own texts (the edit menu, the folder browser) in the user's language,
// from the qtbase translation shipped with the program. The program's own texts
// are written in the code and do not go through it.
class QtTranslation {
public:
    // Where the translation is looked for, first match wins: beside the
    // executable, its translations folder, the install tree's data folder, Qt's own.
    static QStringList SearchFolders();
    // The qtbase file for the locale in the first folder that has one, or empty.
    static QString Find(const QLocale& locale, const QStringList& folders);
    // Installs it into the application; false when there is none for the locale.
    static bool Install(QCoreApplication& app, const QLocale& locale = QLocale::system());
};
