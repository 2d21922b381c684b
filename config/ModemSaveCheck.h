#pragma once
#include <string>
#include <vector>

#include "config/ModemList.h"

// Whether a save can write every entry so that the next load reads it back as it
// is, and the server reads what the user sees. Throws IniError, with a message in
// Russian that names the first such modem (in list order) and its field, when one
// cannot: text with a line break, a NUL or a character Windows-1251 lacks, text
// that reading would change (blanks at either end, a value in quotes), an empty
// name, or a name that is one section with another name differing only in case.
// `modemSections` are the sections the modem file holds now.
void CheckModemsSavable(const ModemList& list, const std::vector<std::string>& modemSections);
