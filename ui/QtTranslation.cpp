/*
 * Finds a qtbase translation file for a locale and installs it in the application. Install hands
 * the folders from SearchFolders to Find and loads the file it returns. Folder order outranks name
 * order: a general file in an earlier folder beats a more specific one in a later folder.
 */
#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString kCatalogue = QStringLiteral("qtbase");
const QString kInstalledFolder = QStringLiteral("../share/orvekconfig/translations");

// The file names QTranslator tries for a locale, most specific first:
// qtbase_ru_RU.qm, qtbase_ru.qm.
QStringList CandidateNames(const QLocale& locale) {
    QStringList names;
    for (QString language : locale.uiLanguages()) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // "ru-RU" has become "ru_RU" here; cutting at the last underscore leaves "ru", which has
        // none and ends the loop.
        for (QString name = language; !name.isEmpty(); name.truncate(name.lastIndexOf(QLatin1Char('_')))) {
            const QString file = kCatalogue + QLatin1Char('_') + name + QStringLiteral(".qm");
            // "ru_RU" and "ru" both lead to qtbase_ru.qm, which is listed once, at its first
            // place.
            if (!names.contains(file)) names << file;
            if (!name.contains(QLatin1Char('_'))) break;
        }
    }
    return names;
}

}  // namespace

QStringList QtTranslation::SearchFolders() {
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.path(), program.filePath(QStringLiteral("translations")),
            QDir::cleanPath(program.filePath(kInstalledFolder)), QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString QtTranslation::Find(const QLocale& locale, const QStringList& folders) {
    const QStringList names = CandidateNames(locale);
    for (const QString& folder : folders) {
        for (const QString& name : names) {
            const QFileInfo file(QDir(folder).filePath(name));
            if (file.isFile()) return file.absoluteFilePath();
        }
    }
    return {};
}

bool QtTranslation::Install(QCoreApplication& app, const QLocale& locale) {
    const QString file = Find(locale, SearchFolders());
    if (file.isEmpty()) return false;
    auto* translator = new QTranslator(&app);
    if (!translator->load(file)) {
        // Its parent would otherwise keep the unloaded translator until the application object is
        // destroyed.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
