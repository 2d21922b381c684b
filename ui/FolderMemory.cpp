#include "ui/FolderMemory.h"

#include <QSettings>

namespace {

const char* const kKey = "LastFolder";

}  // namespace

QString FolderMemory::Recall() { return QSettings().value(QLatin1String(kKey)).toString(); }

void FolderMemory::Remember(const QString& folder) { QSettings().setValue(QLatin1String(kKey), folder); }

void FolderMemory::Forget() { QSettings().remove(QLatin1String(kKey)); }
