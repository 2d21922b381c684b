/*
 * Turns a test's UTF-8 text into Windows-1251 bytes and throws when the text has no such form.
 */
#include "ScratchFolder.h"

#include <stdexcept>

#include "ini/Cp1251.h"

namespace fs = std::filesystem;

std::string InCodePage(std::string_view utf8) {
    std::optional<std::string> bytes = cp1251::Encode(utf8);
    if (!bytes) throw std::runtime_error("no Windows-1251 form: " + std::string(utf8));
    return *bytes;
}
