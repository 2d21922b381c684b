#pragma once
#include "config/ModemList.h"
#include "ini/IniFile.h"

// Whether a save can write every entry so that the next load reads it back as it
// is, and the server reads what the user sees. Throws SaveRefusal for the first
// entry (in list order) that cannot, naming its field and the reason: text with a
// line break, a NUL or a character Windows-1251 lacks; a name that is empty or has
// blanks at either end (a section header drops them); a name that would share its
// section in the modem file with another entry (the same name twice, or names
// differing only in letter case) or with another section of that file differing
// only in case. Blanks and quotes in values are no reason: the save writes such a
// value between quotes. Nor is anything in a value that the file will read just so
// when the save comes to it, since the save then leaves its line alone: the check
// runs the save's writes on `modems` and `channels`, the two files as read now, and
// discards them again, however it ends (nothing reaches the files).
void CheckModemsSavable(const ModemList& list, IniFile& modems, IniFile& channels);
