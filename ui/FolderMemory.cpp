#include "ui/FolderMemory.h"

#include <QSettings>

namespace {

const char* const kKey = "LastFolder";

}  // namespace

QString FolderMemory::Recall() { return QSettings().value(QLatin1String(kKey)).toString(); }

// A folder remembered already is not written again: setting the same value would
// still rewrite the file (a temporary file, a flush to the disk and a rename) at
// every start in that folder.
void FolderMemory::Remember(const QString& folder) {
    QSettings settings;
    const QLatin1String key(kKey);
    if (settings.contains(key) && settings.value(key).toString() == folder) return;
    settings.setValue(key, folder);
}

void FolderMemory::Forget() { QSettings().remove(QLatin1String(kKey)); }
