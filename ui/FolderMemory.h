#pragma once
#include <QString>

// The last server folder that loaded, remembered for the user who ran the
// program (QSettings under the application's organisation and name: the
// registry under HKCU\Software on Windows, a file under ~/.config elsewhere).
// Never the server's own files. The folder dialog offers it, so that opening
// the same server again is one click.
class FolderMemory {
public:
    // The folder text, or an empty text when none is remembered.
    static QString Recall();
    static void Remember(const QString& folder);
    static void Forget();
};
