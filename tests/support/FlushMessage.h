#pragma once
#include <string>

#include "ini/IniFile.h"

// Runs the flush and returns its message, or "" when it succeeded.
inline std::string FlushMessage(IniFile& ini) {
    try {
        ini.UpdateFile();
    } catch (const IniError& e) {
        return e.what();
    }
    return "";
}
