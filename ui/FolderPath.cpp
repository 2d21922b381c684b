/*
 * Text becomes a path through UTF-16 on each platform; a path becomes text from wide characters on
 * Windows, from its bytes elsewhere.
 */
#include "ui/FolderPath.h"

#include <QDir>
#include <QFile>

std::filesystem::path PathFromText(const QString& text) { return std::filesystem::path(text.toStdU16String()); }

QString PathText(const std::filesystem::path& path) {
#ifdef _WIN32
    return QDir::toNativeSeparators(QString::fromStdWString(path.native()));
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

bool LostBytesOfTheName(const QString& text) { return text.contains(QChar::ReplacementCharacter); }
