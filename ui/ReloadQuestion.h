#pragma once
#include <QString>

class SectionsGone;

// What the window asks when a save was refused because another program removed
// sections from a file since the folder was read: the file, the sections, and what
// reading the folder again costs.
class ReloadQuestion {
public:
    // `file`: the file as the window shows paths.
    static QString Text(const QString& file, const SectionsGone& gone);
    static QString ReloadButton();
    static QString KeepButton();
};
