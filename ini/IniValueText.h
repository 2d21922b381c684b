#pragma once
#include <string>
#include <string_view>

#include "ini/IniFile.h"

// The text to put after a key's '=' so that reading the line gives `value` back
// exactly: the value as it is, or, when reading would drop blanks at its ends or a
// pair of quotes around it, the value between double quotes, of which reading
// takes off just that pair (as the Windows profile functions do). A value with a
// line break or a NUL has no such text; it is returned as it is, for the layer to
// refuse.
std::string IniValueText(std::string_view value);

// Whether the key in the section reads as `value` now (a missing key reads as
// nothing, not even as the empty text).
bool ReadsAs(const IniFile& file, std::string_view section, std::string_view key, std::string_view value);
