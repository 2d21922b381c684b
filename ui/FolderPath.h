#pragma once
#include <filesystem>

#include <QString>

// Folder paths between the system and the window. On Linux a name is bytes, and
// Qt reads them as UTF-8, putting U+FFFD for bytes that are not: a path that went
// through a QString is another path then. Paths the system gives us stay paths;
// texts are for showing and for what the user typed or picked.

// The path a typed or picked text names.
std::filesystem::path PathFromText(const QString& text);
// The path as the window shows it, with the system's separators.
QString PathText(const std::filesystem::path& path);
// Whether Qt put U+FFFD for bytes of the name that are not UTF-8: the text then
// names no folder, and Qt cannot give the bytes it stood for.
bool LostBytesOfTheName(const QString& text);
