/*
 * Turns a path and the lost section names into one readable sentence, and keeps both for whoever
 * catches the error.
 */
#include "ini/SectionsGone.h"

#include "ini/Utf8Path.h"

namespace {

std::string Message(const std::filesystem::path& file, const std::vector<std::string>& sections) {
    std::string names;
    for (const std::string& name : sections) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    return "Unable to write to " + PathToUtf8(file) + ": another program has removed " +
           (sections.size() == 1 ? "the section " : "the sections ") + names + " from it since it was read";
}

}  // namespace

// The base class is initialized first, so Message reads the names before they are moved.
SectionsGone::SectionsGone(const std::filesystem::path& file, std::vector<std::string> sections)
    : IniError(Message(file, sections)), file_(file), sections_(std::move(sections)) {}
